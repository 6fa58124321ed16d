#pragma once

#include "api/message_exception.h"
#include "platform/http/http_types.h"

#include <QString>

#include <optional>

namespace orvane {

// The radar client's one error: a ready message for the user and, where there is one, a code
// (the server's `error`, "consent_required" or "unavailable"; none for an invalid answer).
class PriceRadarException : public MessageException
{
public:
    explicit PriceRadarException(QString message, std::optional<QString> code = std::nullopt);

    const std::optional<QString>& code() const { return m_code; }

private:
    std::optional<QString> m_code;
};

inline const QString kPriceRadarConsentRequiredCode = QStringLiteral("consent_required");
inline const QString kPriceRadarInvalidAnswerText =
    QStringLiteral("پاسخ نامعتبر از سرور دریافت شد.");

PriceRadarException priceRadarFailure(const HttpFailure& failure);

} // namespace orvane
