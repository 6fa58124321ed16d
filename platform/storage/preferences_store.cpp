/*
 * Keeps preferences as typed values by key, either backed by a JSON file or in memory only. Both
 * stores read through PreferenceValues, where an absent key gives nothing and a key of another
 * type throws. A change goes into the values first; the file store then writes the whole set, and
 * a failed write throws while the value in memory stays changed. In the file each key holds an
 * object with a type tag "t" and a value "v", which valueToJson writes and valueFromJson checks
 * when open() loads them.
 */
#include "platform/storage/preferences_store.h"

#include "platform/http/json_parse.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <limits>
#include <string_view>
#include <utility>

namespace orvane {

namespace {

// The strings serve error messages and are also the "t" tags in the file that valueFromJson
// compares, so renaming one would make saved entries of that type unreadable. The numbers follow
// the order of the alternatives in Value; an added fourth would be called "text".
const char* typeName(const detail::PreferenceValues::Value& value)
{
    switch (value.index()) {
    case 0:
        return "bool";
    case 1:
        return "int";
    default:
        return "text";
    }
}

std::optional<detail::PreferenceValues::Value> valueFromJson(const Json& entry)
{
    // The order matters: looking up a missing key in a const object is not allowed, so contains()
    // has to come before entry["t"].
    if (!entry.is_object() || !entry.contains("t") || !entry.contains("v") ||
        !entry["t"].is_string())
        return std::nullopt;
    const auto type = entry["t"].get<std::string>();
    const auto& v = entry["v"];
    if (type == "bool" && v.is_boolean())
        return v.get<bool>();
    // Must stand before the signed test, which accepts unsigned numbers too. Non-negative numbers
    // parse as unsigned: 9223372036854775807 still fits, while 9223372036854775808 would turn
    // negative in the conversion and is refused.
    if (type == "int" && v.is_number_unsigned()) {
        const auto u = v.get<std::uint64_t>();
        if (u > std::uint64_t(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return qint64(u);
    }
    if (type == "int" && v.is_number_integer())
        return qint64(v.get<std::int64_t>());
    if (type == "text" && v.is_string())
        return QString::fromStdString(v.get<std::string>());
    return std::nullopt;
}

Json valueToJson(const detail::PreferenceValues::Value& value)
{
    Json entry = Json::object();
    entry["t"] = typeName(value);
    // A type added to Value needs a branch of its own here, as the final get<QString> throws for
    // anything else.
    if (const auto* b = std::get_if<bool>(&value))
        entry["v"] = *b;
    else if (const auto* i = std::get_if<qint64>(&value))
        entry["v"] = std::int64_t(*i);
    else
        entry["v"] = std::get<QString>(value).toStdString();
    return entry;
}

// Writes the complete set, so a key absent from values disappears from the file. Each failure
// throws PreferencesWriteError with the path and the reason.
void writeFile(const QString& filePath, const detail::PreferenceValues& values)
{
    Json root = Json::object();
    for (const auto& [key, value] : values.all())
        root[key.toStdString()] = valueToJson(value);
    // Text outside ASCII stays as UTF-8. Invalid bytes are replaced, since the default handler
    // would make dump() throw.
    const auto bytes = root.dump(2, ' ', false, Json::error_handler_t::replace) + '\n';

    const auto fail = [&](const QString& why) {
        throw PreferencesWriteError(
            QStringLiteral("preferences: cannot save %1: %2").arg(filePath, why).toStdString());
    };
    const QString folder = QFileInfo(filePath).absolutePath();
    // mkpath also succeeds when the folder is already there, so no check is needed first.
    if (!QDir().mkpath(folder))
        fail(QStringLiteral("cannot create %1").arg(folder));
    // All or nothing: a crash mid-write leaves the previous file, never half of one.
    QSaveFile file(filePath);
    if (!file.open(QIODevice::WriteOnly))
        fail(file.errorString());
    // Catches both a short count and the -1 of an error.
    if (file.write(bytes.data(), qint64(bytes.size())) != qint64(bytes.size()))
        fail(file.errorString());
    // Only here does the new content take the place of the old file; leaving earlier by an
    // exception discards the temporary one.
    if (!file.commit())
        fail(file.errorString());
}

} // namespace

// ---- PreferenceValues

namespace detail {

// Types are not converted: a key set to 5 and read with getBool throws, with "holds int, read as
// bool" in the message. The wanted argument serves that message only.
template<typename T>
std::optional<T> PreferenceValues::get(const QString& key, const char* wanted) const
{
    const auto it = m_values.find(key);
    if (it == m_values.end())
        return std::nullopt;
    if (const auto* value = std::get_if<T>(&it->second))
        return *value;
    throw PreferencesTypeError(
        QStringLiteral("preferences: \"%1\" holds %2, read as %3")
            .arg(key, QLatin1String(typeName(it->second)), QLatin1String(wanted))
            .toStdString());
}

std::optional<bool> PreferenceValues::getBool(const QString& key) const
{
    return get<bool>(key, "bool");
}

std::optional<qint64> PreferenceValues::getInt(const QString& key) const
{
    return get<qint64>(key, "int");
}

std::optional<QString> PreferenceValues::getText(const QString& key) const
{
    return get<QString>(key, "text");
}

// With the keys "a", "b.x", "b.y" and "c", the prefix "b." starts at "b.x" and stops at "c". The
// result is sorted, and an empty prefix returns all keys.
QStringList PreferenceValues::keys(const QString& prefix) const
{
    QStringList result;
    for (auto it = m_values.lower_bound(prefix); it != m_values.end(); ++it) {
        if (!it->first.startsWith(prefix))
            break; // sorted: every key with the prefix sits in one run from lower_bound
        result.append(it->first);
    }
    return result;
}

} // namespace detail

// ---- JsonFilePreferencesStore

JsonFilePreferencesStore::JsonFilePreferencesStore(QString filePath)
    : m_filePath(std::move(filePath))
{
}

std::unique_ptr<JsonFilePreferencesStore> JsonFilePreferencesStore::open(QString filePath)
{
    std::unique_ptr<JsonFilePreferencesStore> store(
        new JsonFilePreferencesStore(std::move(filePath)));
    // The parameter has been moved from, so the path is read back from the store.
    QFile file(store->m_filePath);
    if (!file.open(QIODevice::ReadOnly))
        return store; // missing or unreadable: start empty
    const QByteArray bytes = file.readAll();
    // The view points into bytes, which has to stay alive through the parse; it carries its length
    // and needs no terminator.
    const Json root =
        parseJsonOrDiscarded(std::string_view(bytes.constData(), std::size_t(bytes.size())));
    if (!root.is_object())
        return store; // corrupt: start empty, the next write replaces it
    for (const auto& [key, entry] : root.items()) {
        if (auto value = valueFromJson(entry))
            store->m_values.set(QString::fromStdString(key), std::move(*value));
    }
    return store;
}

std::optional<bool> JsonFilePreferencesStore::getBool(const QString& key) const
{
    return m_values.getBool(key);
}

std::optional<qint64> JsonFilePreferencesStore::getInt(const QString& key) const
{
    return m_values.getInt(key);
}

std::optional<QString> JsonFilePreferencesStore::getText(const QString& key) const
{
    return m_values.getText(key);
}

QStringList JsonFilePreferencesStore::keys(const QString& prefix) const
{
    return m_values.keys(prefix);
}

// The file is small and written in one go, so each change completes within its own call.

QCoro::Task<> JsonFilePreferencesStore::setBool(QString key, bool value)
{
    // Set before the write, because writeFile saves m_values as they stand. If the write throws,
    // the new value stays readable and the next successful write saves it as well.
    m_values.set(key, value);
    writeFile(m_filePath, m_values);
    // Makes the function a coroutine, so an exception from writeFile is kept in the task and
    // reaches whoever awaits it.
    co_return;
}

QCoro::Task<> JsonFilePreferencesStore::setInt(QString key, qint64 value)
{
    m_values.set(key, value);
    writeFile(m_filePath, m_values);
    co_return;
}

QCoro::Task<> JsonFilePreferencesStore::setText(QString key, QString value)
{
    m_values.set(key, std::move(value));
    writeFile(m_filePath, m_values);
    co_return;
}

QCoro::Task<> JsonFilePreferencesStore::remove(QString key)
{
    m_values.remove(key);
    // Runs whether or not the key was there, so removing an absent key can fail with a write error
    // too.
    writeFile(m_filePath, m_values);
    co_return;
}

// ---- MemoryPreferencesStore

std::optional<bool> MemoryPreferencesStore::getBool(const QString& key) const
{
    return m_values.getBool(key);
}

std::optional<qint64> MemoryPreferencesStore::getInt(const QString& key) const
{
    return m_values.getInt(key);
}

std::optional<QString> MemoryPreferencesStore::getText(const QString& key) const
{
    return m_values.getText(key);
}

QStringList MemoryPreferencesStore::keys(const QString& prefix) const
{
    return m_values.keys(prefix);
}

QCoro::Task<> MemoryPreferencesStore::setBool(QString key, bool value)
{
    // Same order as in the file store: after a failed write the new value is what getBool returns,
    // so tests on this store see the same state.
    m_values.set(key, value);
    checkWrite();
    co_return;
}

QCoro::Task<> MemoryPreferencesStore::setInt(QString key, qint64 value)
{
    m_values.set(key, value);
    checkWrite();
    co_return;
}

QCoro::Task<> MemoryPreferencesStore::setText(QString key, QString value)
{
    m_values.set(key, std::move(value));
    checkWrite();
    co_return;
}

QCoro::Task<> MemoryPreferencesStore::remove(QString key)
{
    m_values.remove(key);
    checkWrite();
    co_return;
}

// Takes the place of writeFile in the four changing calls: with m_failWrites set, they fail with
// the error type of a real failed save.
void MemoryPreferencesStore::checkWrite() const
{
    if (m_failWrites)
        throw PreferencesWriteError("preferences: cannot save (test)");
}

} // namespace orvane
