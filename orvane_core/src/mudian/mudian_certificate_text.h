#pragma once

#include <QString>

#include <optional>

namespace orvane {

inline const QString kCertificateNotPemText = QStringLiteral(
    "این متن گواهی نیست. فایل گواهی را با ویرایشگر متن باز کن و همه‌ی متنش را از "
    "«-----BEGIN CERTIFICATE-----» تا «-----END CERTIFICATE-----» بچسبان.");

// Why a pasted certificate cannot be sent, or nothing when it is one PEM certificate: the begin
// and end lines around a base64 body that decodes. Anything else (a request, a key, a file name,
// binary rubbish) gets the one message above instead of a trip to the server.
std::optional<QString> certificateTextProblem(const QString& text);

} // namespace orvane
