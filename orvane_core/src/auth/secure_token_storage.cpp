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
    // Requests that start before it is known share one keyring read, its failure a value: a
    // start without a keyring service fails it for every request.
    SingleFlight<StoredSessionRead> reading;
};

namespace {

using Cache = SecureTokenStorage::Cache;

// The failure is kept, not thrown: a start without a keyring service fails the read, and the
// restore only needs to know.
QCoro::Task<StoredSessionRead> readStoredValue(std::shared_ptr<SecureStorage> storage,
                                               std::shared_ptr<Cache> cache)
{
    const quint64 changes = cache->changes;
    StoredSessionRead read;
    const SecureRead text = co_await storage->tryRead(kAuthSessionKey);
    if (text.error) {
        read.failure = std::make_exception_ptr(SecureStorageError(*text.error));
    } else if (text.value) {
        try {
            const Json json = parseJsonOrDiscarded(text.value->toStdString());
            if (json.is_discarded())
                throw StoredSessionError("stored session is not JSON");
            read.session = AuthSession::fromJson(json);
        } catch (...) {
            read.failure = std::current_exception();
        }
    }
    if (cache->changes == changes) {
        // After a failure what the keyring holds is unknown again.
        if (read.failure)
            cache->session.reset();
        else
            cache->session = read.session;
    }
    co_return read;
}

// The session a read found, or its failure thrown.
QCoro::Task<std::optional<AuthSession>> sessionOrThrow(QCoro::Task<StoredSessionRead> reading)
{
    StoredSessionRead read = co_await std::move(reading);
    if (read.failure)
        std::rethrow_exception(read.failure);
    co_return std::move(read.session);
}

QCoro::Task<std::optional<AuthSession>> readStored(std::shared_ptr<SecureStorage> storage,
                                                   std::shared_ptr<Cache> cache)
{
    return sessionOrThrow(readStoredValue(std::move(storage), std::move(cache)));
}

QCoro::Task<StoredSessionRead> readKeptValue(std::shared_ptr<SecureStorage> storage,
                                             std::shared_ptr<Cache> cache)
{
    if (cache->session) {
        // A copy: QCoro moves from what co_return names.
        StoredSessionRead kept{*cache->session, nullptr};
        co_return kept;
    }
    co_return co_await cache->reading.run(
        [storage, cache] { return readStoredValue(storage, cache); });
}

QCoro::Task<std::optional<AuthSession>> readKept(std::shared_ptr<SecureStorage> storage,
                                                 std::shared_ptr<Cache> cache)
{
    return sessionOrThrow(readKeptValue(std::move(storage), std::move(cache)));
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

QCoro::Task<bool> tryRemoveAll(std::shared_ptr<SecureStorage> storage, std::shared_ptr<Cache> cache)
{
    ++cache->changes;
    cache->session.reset();
    // Both, as clear() removes them: the second only once the first is gone.
    for (const QString& key : {kAuthSessionKey, kActiveTenantIdKey}) {
        const std::optional<QString> failure = co_await storage->tryRemove(key);
        if (failure)
            co_return false;
    }
    ++cache->changes;
    cache->session.emplace(std::nullopt);
    co_return true;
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

QCoro::Task<StoredSessionRead> SecureTokenStorage::tryReadSession()
{
    return readStoredValue(m_storage, m_cache);
}

QCoro::Task<StoredSessionRead> SecureTokenStorage::tryKeptSession()
{
    return readKeptValue(m_storage, m_cache);
}

QCoro::Task<bool> SecureTokenStorage::tryClear()
{
    return tryRemoveAll(m_storage, m_cache);
}

} // namespace orvane
