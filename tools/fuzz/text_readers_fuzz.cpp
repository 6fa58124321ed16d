// Feeds arbitrary bytes, as text, to the readers of short outside texts: a cheque photo's address
// (first line) read against the API's base (second line), a card-payment request id as the name of
// its channel, a server's export file name (also as a content-disposition value) and a party's
// name as file names, and a moment as the announcements read and store it. Whatever a reader
// accepts must hold its promises; the checks below do not reuse the readers' own patterns.
//
// Built with ORVANE_FUZZ=ON (clang) it is a libFuzzer target; built without, it is a plain
// program that runs the files it is given once each, so a finding can be replayed anywhere.

#include "announcements/utc_time.h"
#include "catalog/catalog_export.h"
#include "parties/party_statement_export.h"
#include "pos_remote/pos_remote_flow.h"
#include "tools/fuzz/fuzz_support.h"
#include "treasury/cheque_photo.h"

#include <QStringList>
#include <QUrl>

#include <vector>

namespace {

using namespace orvane;

[[noreturn]] void finding(const char* what, const QString& detail)
{
    std::fprintf(stderr, "%s: %s\n", what, detail.toUtf8().constData());
    std::abort();
}

bool isBidiControl(char32_t c)
{
    return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2066 && c <= 0x2069);
}

bool isRefusedInFileNames(char32_t c)
{
    return c < 0x20 || c == 0x7F || isBidiControl(c) ||
           QStringView(u"/\\<>:\"|?*").contains(QChar(char16_t(c)));
}

bool isDeviceName(const QString& stem)
{
    const QString name = stem.trimmed().toUpper();
    if (name == u"CON" || name == u"PRN" || name == u"AUX" || name == u"NUL")
        return true;
    if (name.size() != 4 || !(name.startsWith(u"COM") || name.startsWith(u"LPT")))
        return false;
    const QChar port = name.back();
    return (port >= u'0' && port <= u'9') || port == QChar(0xB9) || port == QChar(0xB2) ||
           port == QChar(0xB3);
}

// Where a path leads once "." and ".." are followed, as the most lenient server would follow
// them: one that also reads "\" as "/" and drops each segment's ";" parameters first.
QString followed(const QString& path)
{
    std::vector<QString> steps;
    const QStringList segments = QString(path).replace(u'\\', u'/').split(u'/');
    for (qsizetype i = 1; i < segments.size(); ++i) {
        const bool last = i + 1 == segments.size();
        const QString segment = segments[i].section(u';', 0, 0);
        if (segment == u"..") {
            if (!steps.empty())
                steps.pop_back();
        } else if (segment != u".") {
            steps.push_back(segment);
            continue;
        }
        if (last)
            steps.emplace_back();
    }
    QString result;
    for (const QString& step : steps)
        result += u'/' + step;
    return result.isEmpty() ? QStringLiteral("/") : result;
}

void readPhotoAddress(const QString& address, const QString& base)
{
    const std::optional<ChequePhotoTarget> target = chequePhotoTarget(address, base);
    if (!target || !target->apiPath)
        return;
    // The session goes below the base only, for a server that decodes the path and one that
    // does not.
    QString basePath = followed(QUrl(base, QUrl::StrictMode).path(QUrl::FullyEncoded));
    if (!basePath.endsWith(u'/'))
        basePath += u'/';
    const QString full = basePath.chopped(1) + target->apiPath->section(u'?', 0, 0);
    QString decodedBase = followed(QUrl::fromPercentEncoding(basePath.toUtf8()));
    if (!decodedBase.endsWith(u'/'))
        decodedBase += u'/';
    if (!followed(full).startsWith(basePath) ||
        !followed(QUrl::fromPercentEncoding(full.toUtf8())).startsWith(decodedBase))
        finding("the session goes to a path outside the base",
                address + QStringLiteral(" | ") + base);
    if (target->url.host().compare(QUrl(base).host(), Qt::CaseInsensitive) != 0)
        finding("the session goes to another host", address + QStringLiteral(" | ") + base);
}

void readRequestChannel(const QString& id)
{
    const std::optional<QString> channel = posRequestChannel(id);
    if (!channel)
        return;
    if (id.isEmpty() || id.size() > 64)
        finding("a channel was named by an id of the wrong length", id);
    for (const QChar c : id)
        if (!(c.isDigit() && c.unicode() < 0x80) && !(c >= u'a' && c <= u'z') &&
            !(c >= u'A' && c <= u'Z') && c != u'_' && c != u'-')
            finding("a channel was named by an id with another character", id);
}

void readExportName(const QString& given)
{
    const QString name = safeExportFileName(given, QStringLiteral("products.xlsx"));
    if (!name.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive) || name.size() <= 5)
        finding("an export name without its stem and suffix", given);
    if (name.startsWith(u'.') || name.chopped(5).endsWith(u'.') || name.chopped(5).endsWith(u' '))
        finding("an export name that a folder would hide or change", name);
    for (const uint c : name.toUcs4())
        if (isRefusedInFileNames(c))
            finding("an export name keeps a character it must not", given);
    if (isDeviceName(name.section(u'.', 0, 0)))
        finding("an export name names a device", name);

    const QString base = partyStatementFileBase(given);
    for (const uint c : base.toUcs4())
        if (isRefusedInFileNames(c))
            finding("a statement file name keeps a character it must not", given);
}

void readMoment(const QString& text)
{
    const std::optional<UtcTime> moment = UtcTime::parse(text);
    if (!moment)
        return;
    const QString written = moment->toIsoString();
    const std::optional<UtcTime> back = UtcTime::parse(written);
    if (!back)
        finding("a moment is written as a text that does not read",
                text + QStringLiteral(" -> ") + written);
    const int year = moment->toDateTime().date().year();
    if (year >= 1 && year <= 9999 && *back != *moment)
        finding("a moment reads back as another", text + QStringLiteral(" -> ") + written);
    if (back->toIsoString() != written)
        finding("a moment written again changes", written);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QStringList lines = text.split(u'\n');
    while (lines.size() < 2)
        lines << QString();
    readPhotoAddress(lines[0], lines[1]);
    readPhotoAddress(text, QStringLiteral("https://api.example.ir/api/v1"));
    readRequestChannel(text);
    readExportName(text);
    if (const std::optional<QString> named = fileNameFromContentDisposition(text))
        readExportName(*named);
    readMoment(text);
    return 0;
}

ORVANE_FUZZ_REPLAY_MAIN
