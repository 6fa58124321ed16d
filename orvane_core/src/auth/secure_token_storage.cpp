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

// A write or a clear. The kept session is unknown until the keyring has done `change` (a failed
// one leaves the next read to the keyring), and is `settled` after.
template<typename Change>
QCoro::Task<> changeStored(std::shared_ptr<Cache> cache, Change change,
                           std::optional<AuthSession> settled)
{
    ++cache->changes;
    cache->session.reset();
    co_await change();
    ++cache->changes;
    cache->session.emplace(std::move(settled));
}

QCoro::Task<> removeAll(std::shared_ptr<SecureStorage> storage)
{
    co_await storage->remove(kAuthSessionKey);
    co_await storage->remove(kActiveTenantIdKey);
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
    QString text = QString::fromStdString(session.toJson().dump());
    return changeStored(
        m_cache,
        [storage = m_storage, text = std::move(text)] {
            return storage->write(kAuthSessionKey, text);
        },
        std::move(session));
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
    return changeStored(
        m_cache, [storage = m_storage] { return removeAll(storage); }, std::nullopt);
}

} // namespace orvane
