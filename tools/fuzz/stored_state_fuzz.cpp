// Feeds arbitrary bytes to the stores the program reads at start: as the saved session and the
// active business in secure storage, as the preferences file, and as the pending card payments'
// text in the preferences. A store may refuse only in its own way (a session with
// StoredSessionError, never another exception); what it reads must be written back in a form
// that reads the same, and a change of the pending payments must never lose an entry.
//
// Every store here completes its work at once (memory, or a small file), so each task has its
// result when it returns.
//
// Built with ORVANE_FUZZ=ON (clang) it is a libFuzzer target; built without, it is a plain
// program that runs the files it is given once each, so a finding can be replayed anywhere.

#include "auth/secure_token_storage.h"
#include "platform/storage/preferences_store.h"
#include "platform/testing/sync_await.h"
#include "pos_terminal/pending_pos_payment.h"
#include "tools/fuzz/fuzz_support.h"

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <map>

namespace {

using namespace orvane;

using testing::syncAwait;

[[noreturn]] void finding(const char* what, const QString& detail = {})
{
    std::fprintf(stderr, "%s: %s\n", what, detail.toUtf8().constData());
    std::abort();
}

template<typename T> std::optional<T> storedOrRefused(const char* store, QCoro::Task<T> task)
{
    try {
        return syncAwait(std::move(task));
    } catch (const StoredSessionError&) {
        return std::nullopt;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s threw another exception: %s\n", store, error.what());
        std::abort();
    }
}

void readSecureStorage(const QString& text)
{
    auto secrets = std::make_shared<MemorySecureStorage>();
    SecureTokenStorage storage(secrets);
    syncAwait(secrets->write(kAuthSessionKey, text));
    syncAwait(secrets->write(kActiveTenantIdKey, text));

    if (const auto session = storedOrRefused("session", storage.readSession());
        session && *session) {
        syncAwait(storage.saveSession(**session));
        const auto again = storedOrRefused("session", storage.readSession());
        if (!again || !*again)
            finding("a saved session does not read back", text);
        if ((*again)->accessToken != (*session)->accessToken ||
            (*again)->refreshToken != (*session)->refreshToken)
            finding("a saved session reads back with other tokens", text);
    }
    if (const auto id = storedOrRefused("active business", storage.readActiveTenantId());
        id && *id) {
        syncAwait(storage.saveActiveTenantId(**id));
        if (storedOrRefused("active business", storage.readActiveTenantId()) != id)
            finding("a saved business id reads back as another", text);
    }
}

// Every value, with its type, as one comparable table.
std::map<QString, QString> table(const PreferencesStore& store)
{
    std::map<QString, QString> values;
    for (const QString& key : store.keys()) {
        QString value;
        try {
            value = QStringLiteral("bool:") + (*store.getBool(key) ? u'1' : u'0');
        } catch (const PreferencesTypeError&) {
            try {
                value = QStringLiteral("int:") + QString::number(*store.getInt(key));
            } catch (const PreferencesTypeError&) {
                value = QStringLiteral("text:") + *store.getText(key);
            }
        }
        values[key] = value;
    }
    return values;
}

void readPreferencesFile(const QByteArray& bytes)
{
    static QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("preferences.json"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(bytes) != bytes.size())
            finding("the preferences file could not be written", path);
    }
    const auto store = JsonFilePreferencesStore::open(path);
    // A change saves the whole file: what was read must come back from it as it was.
    const QString changed = QStringLiteral("\x01"
                                           "fuzz");
    std::map<QString, QString> read = table(*store);
    syncAwait(store->setBool(changed, true));
    std::map<QString, QString> reopened = table(*JsonFilePreferencesStore::open(path));
    read.erase(changed);
    reopened.erase(changed);
    if (reopened != read)
        finding("a saved preferences file reads back differently");
}

std::vector<Json> entriesOf(const std::vector<PendingPosPayment>& payments)
{
    std::vector<Json> entries;
    for (const PendingPosPayment& payment : payments)
        entries.push_back(payment.toJson());
    return entries;
}

void readPendingPayments(const QString& text)
{
    auto preferences = std::make_shared<MemoryPreferencesStore>();
    PendingPosPaymentStore store(preferences);
    const auto restore = [&] {
        syncAwait(preferences->setText(PendingPosPaymentStore::kKey, text));
    };
    restore();
    const std::vector<PendingPosPayment> before = store.all();

    // A failed recording or a lost purchase writes its entry anew, at the end: it must read back
    // as it was written.
    if (!before.empty()) {
        for (const PendingPosPayment& changed :
             {before.front().withAttempt(), before.front().asUnresolved()}) {
            syncAwait(store.upsert(changed));
            const std::vector<PendingPosPayment> after = store.all();
            const auto sameReference =
                std::count_if(before.begin(), before.end(), [&](const PendingPosPayment& entry) {
                    return entry.resNum == changed.resNum;
                });
            if (after.size() != before.size() - sameReference + 1 ||
                after.back().toJson() != changed.toJson())
                finding("a pending payment written anew does not read back", text);
            restore();
        }
        if (before.front().withAttempt().attempts < before.front().attempts)
            finding("a pending payment's attempts went backwards", text);
    }

    syncAwait(store.write(before));
    if (entriesOf(store.all()) != entriesOf(before))
        finding("pending payments changed when written back", text);
    restore();

    // A new payment goes after whatever is there, readable or not; a text that is not a list is
    // left alone.
    PendingPosPayment added;
    added.resNum = QStringLiteral("\x01"
                                  "fuzz");
    added.createdAt = QDateTime(QDate(2024, 5, 1), QTime(9, 5));
    syncAwait(store.upsert(added));
    const Json list = parseJsonOrDiscarded(text.toStdString());
    if (!list.is_array() && !text.isEmpty()) {
        if (preferences->getText(PendingPosPaymentStore::kKey) != text)
            finding("a pending text that is not a list was changed", text);
        return;
    }
    const std::vector<PendingPosPayment> after = store.all();
    if (after.size() != before.size() + 1 || after.back() != added)
        finding("an added payment is not the last of the list", text);
    const Json stored =
        parseJsonOrDiscarded(preferences->getText(PendingPosPaymentStore::kKey)->toStdString());
    if (!stored.is_array() || stored.size() != (list.is_array() ? list.size() : 0) + 1)
        finding("an entry was lost when a payment was added", text);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString text = QString::fromUtf8(bytes);
    readSecureStorage(text);
    readPreferencesFile(bytes);
    readPendingPayments(text);
    return 0;
}

ORVANE_FUZZ_REPLAY_MAIN
