/*
 * Makes random keys and attaches them to write requests. The interceptor adds a key only where the
 * header is absent, so one set beforehand, or already on a request that is sent again, is kept and
 * the repeat carries the same key.
 */
#include "api/idempotency.h"

#include <QRandomGenerator>

#include <array>

namespace orvane {

QString newIdempotencyKey()
{
    std::array<quint32, 2> words{};
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    // Two words of 4 bytes make the 8 copied here; their byte order does not matter in a random
    // value.
    QByteArray bytes(reinterpret_cast<const char*>(words.data()), 8);
    return QString::fromLatin1(bytes.toHex());
}

std::optional<RequestOptions> idempotentOptions(const std::optional<QString>& key)
{
    if (!key)
        return std::nullopt;
    RequestOptions options;
    options.headers.set(kIdempotencyKeyHeader, *key);
    return options;
}

bool isWriteMethod(const QString& method)
{
    // Upper-casing first makes "post" count as a write too.
    const QString upper = method.toUpper();
    return upper == u"POST" || upper == u"PUT" || upper == u"PATCH" || upper == u"DELETE";
}

IdempotencyKeyInterceptor::IdempotencyKeyInterceptor(KeyMaker makeKey)
    : m_makeKey(std::move(makeKey))
{
}

QCoro::Task<HttpRequest> IdempotencyKeyInterceptor::onRequest(HttpRequest request)
{
    if (isWriteMethod(request.method) && !request.headers.contains(kIdempotencyKeyHeader))
        request.headers.set(kIdempotencyKeyHeader, m_makeKey());
    co_return request;
}

} // namespace orvane
