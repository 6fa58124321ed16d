#include "auth/secure_token_storage.h"

#include "platform/async/single_flight.h"
#include "platform/http/json_parse.h"

namespace orvane {

struct SecureTokenStorage::Cache
{
    // Set once the keyring's session is known: read, written or cleared by this program.
    std::optional<std::optional<AuthSession>> session;
    // Counts writes and clears, so a read that overlapped one does not settle an old value.
    quint64 changes = 0;
    // Requests that start before it is known share one keyring read.
    SingleFlight<std::optional<AuthSession>> reading;
};

namespace {

using Cache = SecureTokenStorage::Cache;

QCoro::Task<std::optional<AuthSession>> readStored(std::shared_ptr<SecureStorage> storage,
                                                   std::shared_ptr<Cache> cache)
{
    const quint64 changes = cache->changes;
    std::optional<AuthSession> session;
    try {
        const auto text = co_await storage->read(kAuthSessionKey);
        if (text) {
            const Json json = parseJsonOrDiscarded(text->toStdString());
            if (json.is_discarded())
                throw StoredSessionError("stored session is not JSON");
            session = AuthSession::fromJson(json);
        }
    } catch (...) {
        // What the keyring holds is unknown again.
        if (cache->changes == changes)
            cache->session.reset();
        throw;
    }
    if (cache->changes == changes)
        cache->session = session;
    co_return session;
}

QCoro::Task<std::optional<AuthSession>> readKept(std::shared_ptr<SecureStorage> storage,
                                                 std::shared_ptr<Cache> cache)
{
    if (cache->session) {
        // A copy: QCoro moves from what co_return names.
        std::optional<AuthSession> kept = *cache->session;
        co_return kept;
    }
    co_return co_await cache->reading.run([storage, cache] { return readStored(storage, cache); });
}

QCoro::Task<> writeSession(std::shared_ptr<SecureStorage> storage, std::shared_ptr<Cache> cache,
                           AuthSession session)
{
    // Unknown until the keyring has it: a failed write leaves the next read to the keyring.
    ++cache->changes;
    cache->session.reset();
    co_await storage->write(kAuthSessionKey, QString::fromStdString(session.toJson().dump()));
    ++cache->changes;
    cache->session.emplace(std::move(session));
}

QCoro::Task<> clearAll(std::shared_ptr<SecureStorage> storage, std::shared_ptr<Cache> cache)
{
    ++cache->changes;
    cache->session.reset();
    co_await storage->remove(kAuthSessionKey);
    co_await storage->remove(kActiveTenantIdKey);
    ++cache->changes;
    cache->session.emplace(std::nullopt);
}

} // namespace

SecureTokenStorage::SecureTokenStorage(std::shared_ptr<SecureStorage> storage)
    : m_storage(std::move(storage)), m_cache(std::make_shared<Cache>())
{
}

QCoro::Task<std::optional<AuthSession>> SecureTokenStorage::readSession()
{
    return readStored(m_storage, m_cache);
}

QCoro::Task<std::optional<AuthSession>> SecureTokenStorage::keptSession()
{
    return readKept(m_storage, m_cache);
}

QCoro::Task<> SecureTokenStorage::saveSession(AuthSession session)
{
    return writeSession(m_storage, m_cache, std::move(session));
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
    return clearAll(m_storage, m_cache);
}

} // namespace orvane
