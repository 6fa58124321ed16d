/*
 * Turns a failed radar request into a PriceRadarException that carries a text for the user and,
 * where known, a code callers can branch on.
 */
#include "price_radar/price_radar_exception.h"

#include "api/connection_status.h"
#include "api/error_body.h"
#include "preferences/onboarding_exception.h"

namespace orvane {

// The base class is built before m_code, so the code is still intact when the log text reads it,
// and is moved afterwards.
PriceRadarException::PriceRadarException(QString message, std::optional<QString> code)
    : MessageException(QStringLiteral("PriceRadarException(%1): %2")
                           .arg(code.value_or(QString()), message)
                           .toStdString(),
                       message),
      m_code(std::move(code))
{
}

PriceRadarException priceRadarFailure(const HttpFailure& failure)
{
    const ErrorBody body = readErrorBody(failure);
    const std::optional<QString> code = body.textCode();
    // 0 stands for a failure without a response; it matches neither status below and ends in the
    // general fallback.
    const int status = failure.response() ? failure.response()->status : 0;
    // Needs both the status and the code, so another 403 keeps the server's own message.
    if (status == 403 && code == kPriceRadarConsentRequiredCode)
        return PriceRadarException(
            QStringLiteral("قبل از شروع پایش باید قوانین استفاده از رادار قیمت را بپذیرید."),
            kPriceRadarConsentRequiredCode);
    const std::optional<QString> message = firstApiErrorMessage(body);
    if (status == 503)
        return PriceRadarException(
            message.value_or(
                QStringLiteral("سرویس موقتاً در دسترس نیست. چند لحظه دیگر دوباره تلاش کنید.")),
            code.value_or(QStringLiteral("unavailable")));
    return PriceRadarException(message.value_or(apiFallbackMessage(failure)), code);
}

} // namespace orvane
