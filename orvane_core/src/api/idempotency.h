#pragma once

#include "platform/http/http_client.h"
#include "platform/http/interceptor.h"

#include <QString>

#include <functional>
#include <optional>

namespace orvane {

inline const QString kIdempotencyKeyHeader = QStringLiteral("Idempotency-Key");

// 16 lower-case hexadecimal characters from 8 bytes of the system's secure random source.
QString newIdempotencyKey();

// Options that send the given key; nothing without a key (the chain then adds a fresh one to a write).
std::optional<RequestOptions> idempotentOptions(const std::optional<QString>& key);

bool isWriteMethod(const QString& method);

// Gives every write that has no key a fresh one, so the server can recognise a repeat.
class IdempotencyKeyInterceptor final : public Interceptor
{
public:
    using KeyMaker = std::function<QString()>;
    explicit IdempotencyKeyInterceptor(KeyMaker makeKey = newIdempotencyKey);

    QCoro::Task<HttpRequest> onRequest(HttpRequest request) override;

private:
    KeyMaker m_makeKey;
};

} // namespace orvane
