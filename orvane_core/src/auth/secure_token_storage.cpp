#include "auth/secure_token_storage.h"

#include "platform/http/json_parse.h"

namespace orvane {

SecureTokenStorage::SecureTokenStorage(std::shared_ptr<SecureStorage> storage)
    : m_storage(std::move(storage))
{
}

QCoro::Task<std::optional<AuthSession>> SecureTokenStorage::readSession()
{
    const auto text = co_await m_storage->read(kAuthSessionKey);
    if (!text)
        co_return std::nullopt;
    const Json json = parseJsonOrDiscarded(text->toStdString());
    if (json.is_discarded())
        throw StoredSessionError("stored session is not JSON");
    co_return AuthSession::fromJson(json);
}

QCoro::Task<> SecureTokenStorage::saveSession(AuthSession session)
{
    co_await m_storage->write(kAuthSessionKey, QString::fromStdString(session.toJson().dump()));
}

QCoro::Task<std::optional<qint64>> SecureTokenStorage::readActiveTenantId()
{
    const auto text = co_await m_storage->read(kActiveTenantIdKey);
    if (!text)
        co_return std::nullopt;
    bool ok = false;
    const qint64 id = text->toLongLong(&ok);
    if (!ok)
        throw StoredSessionError("stored active business id is not an integer");
    co_return id;
}

QCoro::Task<> SecureTokenStorage::saveActiveTenantId(qint64 id)
{
    co_await m_storage->write(kActiveTenantIdKey, QString::number(id));
}

QCoro::Task<> SecureTokenStorage::clear()
{
    co_await m_storage->remove(kAuthSessionKey);
    co_await m_storage->remove(kActiveTenantIdKey);
}

} // namespace orvane
