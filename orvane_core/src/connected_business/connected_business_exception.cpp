#include "connected_business/connected_business_exception.h"

#include "api/connection_status.h"
#include "api/error_body.h"

namespace orvane {

namespace {

// Without the general text's note on typed data: these screens send nothing the user typed.
const QString kConnectedNoAnswerText =
    QStringLiteral("اتصال به سرور برقرار نشد. اینترنت را بررسی کنید و دوباره تلاش کنید.");

} // namespace

ConnectedBusinessException::ConnectedBusinessException(QString message,
                                                       std::optional<QString> error)
    : MessageException(QStringLiteral("ConnectedBusinessException(%1): %2")
                           .arg(error.value_or(QString()), message)
                           .toStdString(),
                       message),
      m_error(std::move(error))
{
}

ConnectedBusinessException connectedBusinessFailure(const HttpFailure& failure)
{
    // Any failure without an answer (refused, timed out, cancelled) is the connection text.
    if (!failure.response())
        return ConnectedBusinessException(kConnectedNoAnswerText);
    const ErrorBody body = readErrorBody(failure);
    if (!body.isObject)
        return ConnectedBusinessException(genericFallbackText());
    // Only the first field counts: an empty list there falls through to `message`.
    if (const Json* field = body.firstFieldItem())
        return ConnectedBusinessException(errorTextOf(*field));
    return ConnectedBusinessException(body.message.value_or(genericFallbackText()),
                                      body.textCode());
}

} // namespace orvane
