/*
 * Checks pasted text for the shape of a PEM certificate by matching both markers and strictly
 * decoding what lies between; the decoded bytes are not examined further.
 */
#include "mudian/mudian_certificate_text.h"

#include <QByteArray>

namespace orvane {

namespace {

const QString kBegin = QStringLiteral("-----BEGIN CERTIFICATE-----");
const QString kEnd = QStringLiteral("-----END CERTIFICATE-----");

bool isBase64Character(QChar c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') ||
           c == u'+' || c == u'/' || c == u'=';
}

} // namespace

std::optional<QString> certificateTextProblem(const QString& text)
{
    const QString trimmed = text.trimmed();
    // The markers can share their dashes, as in "-----BEGIN CERTIFICATE-----END CERTIFICATE-----".
    // The size test stops that before the body length turns negative.
    if (!trimmed.startsWith(kBegin) || !trimmed.endsWith(kEnd) ||
        trimmed.size() < kBegin.size() + kEnd.size())
        return kCertificateNotPemText;
    const QString body = trimmed.mid(kBegin.size(), trimmed.size() - kBegin.size() - kEnd.size());
    QByteArray base64;
    for (const QChar c : body) {
        if (c.isSpace())
            continue;
        // A dash is refused here, so two certificates pasted together fail.
        if (!isBase64Character(c))
            return kCertificateNotPemText;
        base64.append(char(c.unicode()));
    }
    if (base64.isEmpty() || base64.size() % 4 != 0)
        return kCertificateNotPemText;
    const auto decoded =
        QByteArray::fromBase64Encoding(base64, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.isEmpty())
        return kCertificateNotPemText;
    return std::nullopt;
}

} // namespace orvane
