#include "platform/storage/secure_storage.h"

#include <QMetaObject>

#include <QCoro/QCoroSignal>
#include <qt6keychain/keychain.h>

#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

#if defined(Q_OS_LINUX)
#include <dlfcn.h>
#endif

namespace orvane {

SecureStorageError::SecureStorageError(const QString& message)
    : std::runtime_error(message.toStdString())
{
}

QCoro::Task<SecureRead> SecureStorage::tryRead(QString key)
{
    // Started before the first suspension: this storage is not touched after it.
    auto reading = read(std::move(key));
    try {
        co_return SecureRead{co_await std::move(reading), std::nullopt};
    } catch (const SecureStorageError& error) {
        co_return SecureRead{std::nullopt, QString::fromStdString(error.what())};
    }
}

QCoro::Task<std::optional<QString>> SecureStorage::tryRemove(QString key)
{
    auto removing = remove(std::move(key));
    try {
        co_await std::move(removing);
    } catch (const SecureStorageError& error) {
        co_return QString::fromStdString(error.what());
    }
    co_return std::nullopt;
}

// ---- MemorySecureStorage

QCoro::Task<std::optional<QString>> MemorySecureStorage::read(QString key)
{
    ++m_reads;
    if (takeFailure(Operation::Read))
        throw SecureStorageError(QStringLiteral("secure storage: read failed (test)"));
    co_return peek(key);
}

QCoro::Task<> MemorySecureStorage::write(QString key, QString value)
{
    if (takeFailure(Operation::Write))
        throw SecureStorageError(QStringLiteral("secure storage: write failed (test)"));
    m_values.insert(key, value);
    co_return;
}

QCoro::Task<> MemorySecureStorage::remove(QString key)
{
    if (takeFailure(Operation::Remove))
        throw SecureStorageError(QStringLiteral("secure storage: remove failed (test)"));
    m_values.remove(key);
    co_return;
}

void MemorySecureStorage::failNext(Operation operation)
{
    m_failNext.insert(operation);
}

std::optional<QString> MemorySecureStorage::peek(const QString& key) const
{
    const auto it = m_values.constFind(key);
    if (it == m_values.cend())
        return std::nullopt;
    return *it;
}

bool MemorySecureStorage::takeFailure(Operation operation)
{
    return m_failNext.erase(operation) > 0;
}

// ---- KeychainSecureStorage

namespace {

// No keyring at all (NoBackendAvailable): secrets stay in memory for this run, never in a file.
struct MemoryFallback
{
    enum class Backend { Unknown, Keyring, None };
    Backend backend = Backend::Unknown;
    bool active() const { return backend == Backend::None; }
    QHash<std::pair<QString, QString>, QString> values; // (service, key) -> secret
};

MemoryFallback& memoryFallback()
{
    static MemoryFallback fallback;
    return fallback;
}

// What prepare() started; empty until it is called.
std::shared_future<void>& preparation()
{
    static std::shared_future<void> done;
    return done;
}

#if defined(Q_OS_LINUX)
// QtKeychain reaches the Secret Service through libsecret, which it loads on first use, and
// libsecret through the session bus connection that GIO shares within the process: both are made
// here, and the connection is kept, as libsecret would keep it.
void connectSessionBus()
{
    void* secret = dlopen("libsecret-1.so.0", RTLD_LAZY | RTLD_LOCAL);
    if (!secret)
        return; // QtKeychain will look for another backend
    using BusGetSync = void* (*)(int busType, void* cancellable, void** error);
    using ErrorFree = void (*)(void* error);
    const auto busGetSync = reinterpret_cast<BusGetSync>(dlsym(secret, "g_bus_get_sync"));
    const auto errorFree = reinterpret_cast<ErrorFree>(dlsym(secret, "g_error_free"));
    if (!busGetSync || !errorFree)
        return;
    constexpr int kSessionBus = 2; // G_BUS_TYPE_SESSION
    void* error = nullptr;
    busGetSync(kSessionBus, nullptr, &error);
    if (error)
        errorFree(error); // no session bus: the first access reports that itself
}
#endif

// This system's GLib can deadlock when two threads define its D-Bus types for the first time at
// once (one waits in a type's registration, the other in a class's initialisation), as prepare()'s
// thread and libsecret on the GUI thread would: no job starts before the preparation is over. The
// types are defined within milliseconds; past the bound only the bus's answer is awaited there.
void awaitPreparation()
{
    constexpr auto kBound = std::chrono::seconds(2);
    if (const std::shared_future<void>& done = preparation(); done.valid())
        done.wait_for(kBound);
}

struct DeleteLater
{
    void operator()(QObject* object) const { object->deleteLater(); }
};

template<typename Job>
std::unique_ptr<Job, DeleteLater> makeJob(const QString& service, const QString& key)
{
    std::unique_ptr<Job, DeleteLater> job(new Job(service));
    job->setAutoDelete(false); // we read its result after finished(), then let it go
    job->setInsecureFallback(false);
    job->setKey(key);
    return job;
}

// Starts the job on a later turn: a backend may report at once from start(), before the
// coroutine would be listening for finished().
QCoro::Task<> finished(QKeychain::Job* job)
{
    QMetaObject::invokeMethod(
        job,
        [job] {
            awaitPreparation();
            job->start();
        },
        Qt::QueuedConnection);
    co_await qCoro(job, &QKeychain::Job::finished);
}

QString jobError(const char* what, const QKeychain::Job& job)
{
    return QStringLiteral("secure storage: %1 failed (%2): %3")
        .arg(QLatin1String(what))
        .arg(int(job.error()))
        .arg(job.errorString());
}

// Learns once per run whether there is a keyring at all. QtKeychain reports a missing backend
// reliably only when reading (a write may report a generic error), so a write or a remove that
// fails before anything is known asks through a read.
QCoro::Task<bool> keyringMissing(QString service, QString key)
{
    auto& fallback = memoryFallback();
    if (fallback.backend == MemoryFallback::Backend::Unknown) {
        auto probe = makeJob<QKeychain::ReadPasswordJob>(service, key);
        co_await finished(probe.get());
        if (probe->error() == QKeychain::NoBackendAvailable)
            fallback.backend = MemoryFallback::Backend::None;
        else if (probe->error() == QKeychain::NoError || probe->error() == QKeychain::EntryNotFound)
            fallback.backend = MemoryFallback::Backend::Keyring;
    }
    co_return fallback.active();
}

// A read and a remove with their failures as values (the members throw them, the try members
// hand them on). They take the service by value: the storage may be gone when a job ends.
QCoro::Task<SecureRead> readKeychain(QString service, QString key)
{
    auto& fallback = memoryFallback();
    if (!fallback.active()) {
        auto job = makeJob<QKeychain::ReadPasswordJob>(service, key);
        co_await finished(job.get());
        switch (job->error()) {
        case QKeychain::NoError:
            fallback.backend = MemoryFallback::Backend::Keyring;
            co_return SecureRead{job->textData(), std::nullopt};
        case QKeychain::EntryNotFound:
            fallback.backend = MemoryFallback::Backend::Keyring;
            co_return SecureRead{};
        case QKeychain::NoBackendAvailable:
            fallback.backend = MemoryFallback::Backend::None;
            break;
        default:
            co_return SecureRead{std::nullopt, jobError("read", *job)};
        }
    }
    const auto it = fallback.values.constFind({service, key});
    co_return SecureRead{it == fallback.values.cend() ? std::nullopt : std::optional<QString>(*it),
                         std::nullopt};
}

QCoro::Task<std::optional<QString>> removeKeychain(QString service, QString key)
{
    auto& fallback = memoryFallback();
    if (!fallback.active()) {
        auto job = makeJob<QKeychain::DeletePasswordJob>(service, key);
        co_await finished(job.get());
        switch (job->error()) {
        case QKeychain::NoError:
        case QKeychain::EntryNotFound:
            fallback.backend = MemoryFallback::Backend::Keyring;
            co_return std::nullopt;
        case QKeychain::NoBackendAvailable:
            fallback.backend = MemoryFallback::Backend::None;
            break;
        default:
            if (!co_await keyringMissing(service, key))
                co_return jobError("remove", *job);
        }
    }
    fallback.values.remove({service, key});
    co_return std::nullopt;
}

} // namespace

KeychainSecureStorage::KeychainSecureStorage(QString service) : m_service(std::move(service)) {}

bool KeychainSecureStorage::usesMemoryFallback()
{
    return memoryFallback().active();
}

void KeychainSecureStorage::prepare()
{
#if defined(Q_OS_LINUX)
    static std::once_flag once;
    std::call_once(once, [] {
        std::promise<void> done;
        preparation() = done.get_future().share();
        std::thread([done = std::move(done)]() mutable {
            connectSessionBus();
            done.set_value();
        }).detach();
    });
#endif
}

// The operations touch no member after their first suspension: the storage may be gone when a
// job ends.

QCoro::Task<std::optional<QString>> KeychainSecureStorage::read(QString key)
{
    SecureRead read = co_await readKeychain(m_service, std::move(key));
    if (read.error)
        throw SecureStorageError(*read.error);
    co_return std::move(read.value);
}

QCoro::Task<SecureRead> KeychainSecureStorage::tryRead(QString key)
{
    return readKeychain(m_service, std::move(key));
}

QCoro::Task<> KeychainSecureStorage::write(QString key, QString value)
{
    const QString service = m_service;
    auto& fallback = memoryFallback();
    if (!fallback.active()) {
        auto job = makeJob<QKeychain::WritePasswordJob>(service, key);
        job->setTextData(value);
        co_await finished(job.get());
        switch (job->error()) {
        case QKeychain::NoError:
            fallback.backend = MemoryFallback::Backend::Keyring;
            co_return;
        case QKeychain::NoBackendAvailable:
            fallback.backend = MemoryFallback::Backend::None;
            break;
        default:
            if (!co_await keyringMissing(service, key))
                throw SecureStorageError(jobError("write", *job));
        }
    }
    fallback.values.insert({service, key}, value);
}

QCoro::Task<> KeychainSecureStorage::remove(QString key)
{
    if (const auto error = co_await removeKeychain(m_service, std::move(key)))
        throw SecureStorageError(*error);
}

QCoro::Task<std::optional<QString>> KeychainSecureStorage::tryRemove(QString key)
{
    return removeKeychain(m_service, std::move(key));
}

} // namespace orvane
