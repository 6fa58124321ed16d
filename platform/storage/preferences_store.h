#pragma once

#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <variant>

namespace orvane {

// A key was read as one type but holds another.
class PreferencesTypeError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The preferences could not be saved (the values stay in memory for this run).
class PreferencesWriteError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Typed preferences: bool, 64-bit integer and text. Writes change memory at once, so a read right
// after sees the new value; the returned task completes once the value is saved, or throws
// PreferencesWriteError.
class PreferencesStore
{
public:
    virtual ~PreferencesStore() = default;

    // Nothing when absent; PreferencesTypeError when the key holds another type.
    virtual std::optional<bool> getBool(const QString& key) const = 0;
    virtual std::optional<qint64> getInt(const QString& key) const = 0;
    virtual std::optional<QString> getText(const QString& key) const = 0;
    // Keys starting with the prefix, sorted.
    virtual QStringList keys(const QString& prefix = {}) const = 0;

    virtual QCoro::Task<> setBool(QString key, bool value) = 0;
    virtual QCoro::Task<> setInt(QString key, qint64 value) = 0;
    virtual QCoro::Task<> setText(QString key, QString value) = 0;
    virtual QCoro::Task<> remove(QString key) = 0;
};

namespace detail {
// The in-memory table both stores share.
class PreferenceValues
{
public:
    using Value = std::variant<bool, qint64, QString>;

    std::optional<bool> getBool(const QString& key) const;
    std::optional<qint64> getInt(const QString& key) const;
    std::optional<QString> getText(const QString& key) const;
    QStringList keys(const QString& prefix) const;

    void set(const QString& key, Value value) { m_values[key] = std::move(value); }
    void remove(const QString& key) { m_values.erase(key); }
    const std::map<QString, Value>& all() const { return m_values; }

private:
    template<typename T> std::optional<T> get(const QString& key, const char* typeName) const;

    std::map<QString, Value> m_values;
};
} // namespace detail

// Preferences in one JSON file, {"key": {"t": "bool"|"int"|"text", "v": value}, ...}, saved
// whole and atomically on every change.
class JsonFilePreferencesStore final : public PreferencesStore
{
public:
    // A missing or corrupt file opens empty; a corrupt file is replaced on the next write.
    static std::unique_ptr<JsonFilePreferencesStore> open(QString filePath);

    std::optional<bool> getBool(const QString& key) const override;
    std::optional<qint64> getInt(const QString& key) const override;
    std::optional<QString> getText(const QString& key) const override;
    QStringList keys(const QString& prefix = {}) const override;

    QCoro::Task<> setBool(QString key, bool value) override;
    QCoro::Task<> setInt(QString key, qint64 value) override;
    QCoro::Task<> setText(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;

    QString filePath() const { return m_filePath; }

private:
    explicit JsonFilePreferencesStore(QString filePath);

    QString m_filePath;
    detail::PreferenceValues m_values;
};

// Preferences in memory, for tests; can be told to fail writes (memory still changes, as with a
// file that cannot be saved).
class MemoryPreferencesStore final : public PreferencesStore
{
public:
    std::optional<bool> getBool(const QString& key) const override;
    std::optional<qint64> getInt(const QString& key) const override;
    std::optional<QString> getText(const QString& key) const override;
    QStringList keys(const QString& prefix = {}) const override;

    QCoro::Task<> setBool(QString key, bool value) override;
    QCoro::Task<> setInt(QString key, qint64 value) override;
    QCoro::Task<> setText(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;

    void setFailWrites(bool fail) { m_failWrites = fail; }

private:
    void checkWrite() const;

    detail::PreferenceValues m_values;
    bool m_failWrites = false;
};

} // namespace orvane
