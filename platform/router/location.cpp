/*
 * Splits location texts into path and query and converts between text and its encoded form. The
 * query is cut out first, then split at "&" and "=", and its parts are decoded last, so an encoded
 * separator stays part of a name or value. Encoding and decoding work on UTF-8 bytes, because one
 * character may span several %XX groups.
 */
#include "platform/router/location.h"

#include <QByteArray>
#include <QStringView>

namespace orvane {
namespace {

// Plain ASCII ranges, independent of the locale. Bytes of a multi-byte character match none of
// them and so get encoded.
bool isUnreserved(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    // Doubles as the "not a hex digit" answer that decode() tests for.
    return -1;
}

QString decode(const QString& text, bool plusIsSpace)
{
    // Bytes are collected first and read as UTF-8 at the end: "%D8%A8" is two bytes but one
    // character.
    const QByteArray bytes = text.toUtf8();
    QByteArray out;
    out.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '+' && plusIsSpace) {
            out.append(' ');
        } else if (c == '%' && i + 2 < bytes.size() && hexValue(bytes[i + 1]) >= 0 &&
                   hexValue(bytes[i + 2]) >= 0) {
            // For "%2F" this is 2 * 16 + 15 = 47, which is "/".
            out.append(static_cast<char>(hexValue(bytes[i + 1]) * 16 + hexValue(bytes[i + 2])));
            // Skips the two digits, and the loop steps past the "%". Output is not decoded again:
            // "%2541" gives "%41".
            i += 2;
        } else {
            out.append(c);
        }
    }
    return QString::fromUtf8(out);
}

// The query part of a location: between the first "?" and a "#", or empty.
QStringView queryOf(const QString& location)
{
    const qsizetype question = location.indexOf(QLatin1Char('?'));
    if (question < 0)
        return {};
    // A "?" behind the "#" belongs to the fragment, so "/a#b?c=1" has no query.
    const qsizetype hash = location.indexOf(QLatin1Char('#'));
    if (hash >= 0 && hash < question)
        return {};
    const qsizetype end = hash < 0 ? location.size() : hash;
    // In "/a?b=1#c" the marks stand at 2 and 6, giving 3 characters from index 3: "b=1". The view
    // points into `location`, which must outlive it.
    return QStringView(location).mid(question + 1, end - question - 1);
}

} // namespace

QString formEncode(const QString& text)
{
    static const char kHex[] = "0123456789ABCDEF";
    QString out;
    const QByteArray bytes = text.toUtf8();
    out.reserve(bytes.size() * 3);
    for (const char c : bytes) {
        if (isUnreserved(c)) {
            out.append(QLatin1Char(c));
        } else if (c == ' ') {
            out.append(QLatin1Char('+'));
        } else {
            // A plain char may be signed; shifting a negative value would give an index outside
            // kHex.
            const auto byte = static_cast<unsigned char>(c);
            out.append(QLatin1Char('%'));
            out.append(QLatin1Char(kHex[byte >> 4]));
            out.append(QLatin1Char(kHex[byte & 0xF]));
        }
    }
    return out;
}

QString formDecode(const QString& text)
{
    return decode(text, true);
}

QString percentDecode(const QString& text)
{
    return decode(text, false);
}

QString locationPath(const QString& location)
{
    qsizetype end = location.size();
    // The earlier mark wins, whichever it is: "/a#b?c" gives "/a".
    for (const QChar stop : {QLatin1Char('?'), QLatin1Char('#')}) {
        const qsizetype at = location.indexOf(stop);
        if (at >= 0 && at < end)
            end = at;
    }
    const QString path = location.left(end);
    return path.isEmpty() ? QStringLiteral("/") : path;
}

QHash<QString, QString> locationQuery(const QString& location)
{
    QHash<QString, QString> parameters;
    const QStringView query = queryOf(location);
    if (query.isEmpty())
        return parameters;
    for (const QStringView pair : query.split(QLatin1Char('&'))) {
        // Drops the empty pieces left by "a=1&&b=2" or a trailing "&".
        if (pair.isEmpty())
            continue;
        // Splits at the first "=", so "a=b=c" gives "a" the value "b=c".
        const qsizetype equals = pair.indexOf(QLatin1Char('='));
        if (equals < 0)
            parameters.insert(formDecode(pair.toString()), QString());
        else
            parameters.insert(formDecode(pair.left(equals).toString()),
                              formDecode(pair.mid(equals + 1).toString()));
    }
    return parameters;
}

std::optional<QString> queryParameter(const QString& location, const QString& name)
{
    const QHash<QString, QString> parameters = locationQuery(location);
    const auto it = parameters.constFind(name);
    if (it == parameters.constEnd())
        return std::nullopt;
    return *it;
}

} // namespace orvane
