#pragma once

#include <QHash>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>
#include <set>
#include <stdexcept>

namespace orvane {

// The storage could not be read or written; the message is for diagnosis, not for users.
class SecureStorageError : public std::runtime_error
{
public:
    explicit SecureStorageError(const QString& message);
};

// A read's outcome as a value: what is stored (nothing when the key is absent), or, when the
// storage could not be read, why.
struct SecureRead
{
    std::optional<QString> value;
    std::optional<QString> error;
};

// Secrets by key. Tells "absent" (nothing) from "unreadable" (SecureStorageError).
class SecureStorage
{
public:
    virtual ~SecureStorage() = default;
    // Nothing when the key is absent; throws SecureStorageError when it cannot be read.
    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    // Throws SecureStorageError on failure.
    virtual QCoro::Task<> write(QString key, QString value) = 0;
    // Removing an absent key is not an error.
    virtual QCoro::Task<> remove(QString key) = 0;

    // As read() and remove(), with a failure in the result instead of thrown: a start without a
    // keyring service fails both, and an exception would unwind every frame up to the restore.
    virtual QCoro::Task<SecureRead> tryRead(QString key);
    // The failure's message; nothing when removed.
    virtual QCoro::Task<std::optional<QString>> tryRemove(QString key);
};

// Secrets in memory, for tests: every operation completes at once, and a test can make the
// next operation of a kind fail.
class MemorySecureStorage final : public SecureStorage
{
public:
    enum class Operation { Read, Write, Remove };

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;

    // The next call of that operation throws SecureStorageError and changes nothing.
    void failNext(Operation operation);
    // What is stored now, without going through a task.
    std::optional<QString> peek(const QString& key) const;
    qsizetype size() const { return m_values.size(); }
    // How many reads were asked for, failed ones included.
    int reads() const { return m_reads; }

private:
    bool takeFailure(Operation operation);

    QHash<QString, QString> m_values;
    int m_reads = 0;
    std::set<Operation> m_failNext;
};

// The system keyring through QtKeychain, one service name per application. Never falls back to
// a plaintext file.
class KeychainSecureStorage final : public SecureStorage
{
public:
    explicit KeychainSecureStorage(QString service);

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;
    QCoro::Task<SecureRead> tryRead(QString key) override;
    QCoro::Task<std::optional<QString>> tryRemove(QString key) override;

    // True once the platform turned out to have no keyring at all, so secrets live in memory
    // until the program ends.
    static bool usesMemoryFallback();

    // Loads the keyring's client library and connects to the session bus on a worker thread,
    // work the first access would otherwise do on the GUI thread while the first page waits for
    // the stored session. Call early, once the application object exists; later calls do nothing.
    // An access made before it is done waits for it.
    static void prepare();

private:
    QString m_service;
};

} // namespace orvane
