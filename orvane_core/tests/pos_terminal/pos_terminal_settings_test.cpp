// Terminal mode on this device: the settings as stored, the stored list of card payments
// waiting to be recorded with its exact format, and what the home page reads from both.

#include "api/json_read.h"
#include "foundation/foundation_providers.h"
#include "platform/http/json.h"
#include "platform/storage/preferences_store.h"
#include "platform/testing/sync_await.h"
#include "pos_terminal/pending_pos_payment.h"
#include "pos_terminal/pos_terminal_providers.h"
#include "pos_terminal/pos_terminal_settings.h"
#include "support/fake_smart_pos_channel.h"

#include <gtest/gtest.h>

#include <functional>

namespace orvane {
namespace {

using testing::FakeSmartPosChannel;
using testing::syncAwait;

// Checks terminal mode from the stored text up to what the home page reads, all over one in-memory
// preferences store. Tests put raw values under the keys or go through the store and the settings
// controller, then read the result through providers. A fresh container over the same store plays
// a restart, as nothing but the stored values carries over. Whether a terminal is present becomes
// known only asynchronously, so tests of values that depend on it listen first and run the event
// loop before they read.
PendingPosPayment pendingPayment(const char* resNum, bool unresolved = false)
{
    PendingPosPayment payment;
    payment.resNum = QString::fromLatin1(resNum);
    payment.treasuryAccountId = 3;
    payment.invoiceId = 41;
    payment.partyId = 9;
    payment.amount = 1'250'000;
    // A fixed time makes the exact text comparable, and the 7 milliseconds show the zero padding,
    // written as ".007".
    payment.createdAt = QDateTime(QDate(2024, 5, 1), QTime(9, 5, 0, 7));
    payment.unresolved = unresolved;
    return payment;
}

class PosTerminalScope : public ::testing::Test
{
protected:
    // Uses whatever the store member points to at the time of the call. A test that replaces the
    // store must do so before it builds the container, or the container keeps working on the old
    // one.
    std::unique_ptr<ProviderContainer> scope(bool available = true)
    {
        return std::make_unique<ProviderContainer>(std::vector<Override>{
            sharedPreferencesProvider.overrideWithValue(std::shared_ptr<PreferencesStore>(store)),
            sepSmartPosChannelProvider.overrideWithValue(std::shared_ptr<const SepSmartPosChannel>(
                std::make_shared<FakeSmartPosChannel>(available)))});
    }
    // Replaced by a new one in the loops below, so that no key from one case reaches the next.
    std::shared_ptr<MemoryPreferencesStore> store = std::make_shared<MemoryPreferencesStore>();
};

TEST(PendingPosPaymentTest, WritesEveryKeyInItsOrderAndReadsItBack)
{
    PendingPosPayment withParty = pendingPayment("r-1");
    withParty.attempts = 2;
    PendingPosPayment withoutParty = pendingPayment("r-2", true);
    // A missing party is written as null and not left out, so the text has the same keys for every
    // entry.
    withoutParty.partyId.reset();
    // Compared as text because the order of the keys is part of the format, as are the
    // milliseconds and the date without a time zone.
    EXPECT_EQ(withParty.toJson().dump(),
              R"({"res_num":"r-1","treasury_account_id":3,"invoice_id":41,"party_id":9,)"
              R"("amount":1250000,"created_at":"2024-05-01T09:05:00.007","attempts":2,)"
              R"("unresolved":false})");
    EXPECT_EQ(withoutParty.toJson().dump(),
              R"({"res_num":"r-2","treasury_account_id":3,"invoice_id":41,"party_id":null,)"
              R"("amount":1250000,"created_at":"2024-05-01T09:05:00.007","attempts":0,)"
              R"("unresolved":true})");
    // Reading back must give an equal entry with and without a party.
    for (const PendingPosPayment& payment : {withParty, withoutParty})
        EXPECT_EQ(PendingPosPayment::fromJson(payment.toJson()), payment);

    // The count goes from 2 to 3 in the returned copy. A caller has to store that copy, since the
    // entry it was made from does not change.
    EXPECT_EQ(withParty.withAttempt().attempts, 3);
    EXPECT_TRUE(withParty.asUnresolved().unresolved);
    EXPECT_FALSE(withParty.unresolved) << "copies; the entry itself stays as it was";
}

TEST(PendingPosPaymentTest, ReadsWhatTheFormatAllowsAndRefusesTheRest)
{
    // Each case alters this one valid entry, so a refusal can only come from the altered key.
    const Json full = pendingPayment("r-1").toJson();
    const auto changed = [&](const char* key, Json value) {
        Json json = full;
        json[key] = std::move(value);
        return json;
    };
    const auto without = [&](const char* key) {
        Json json = full;
        json.erase(key);
        return json;
    };
    struct Case
    {
        const char* name;
        Json json;
        std::function<bool(const PendingPosPayment&)> holds; // null: refused
    };
    // The party, the attempts and the unresolved flag may be missing, and a null in the last two
    // reads as 0 and false. The other keys are required. A value of the wrong type is refused and
    // not converted: "2" is no count, 1 is no flag and 12.5 is no amount.
    const Case cases[] = {
        {"optional keys missing",
         [&] {
             Json json = without("party_id");
             json.erase("attempts");
             json.erase("unresolved");
             return json;
         }(),
         [](const PendingPosPayment& p) { return !p.partyId && p.attempts == 0 && !p.unresolved; }},
        {"optional keys null", changed("attempts", nullptr),
         [](const PendingPosPayment& p) { return p.attempts == 0; }},
        {"unresolved null", changed("unresolved", nullptr),
         [](const PendingPosPayment& p) { return !p.unresolved; }},
        {"microseconds", changed("created_at", "2024-05-01T09:05:00.123456"),
         [](const PendingPosPayment& p) {
             // The digits beyond milliseconds are dropped: .123456 reads as 123 ms.
             return p.createdAt == QDateTime(QDate(2024, 5, 1), QTime(9, 5, 0, 123));
         }},
        {"no fraction", changed("created_at", "2024-05-01T09:05:00"),
         [](const PendingPosPayment& p) { return p.createdAt.time() == QTime(9, 5); }},
        {"no reference", without("res_num"), nullptr},
        {"no account", without("treasury_account_id"), nullptr},
        {"no invoice", without("invoice_id"), nullptr},
        {"no amount", without("amount"), nullptr},
        {"no creation time", without("created_at"), nullptr},
        {"amount as text", changed("amount", "1250000"), nullptr},
        {"amount with a fraction", changed("amount", 12.5), nullptr},
        {"creation time not a date", changed("created_at", "yesterday"), nullptr},
        {"attempts as text", changed("attempts", "2"), nullptr},
        {"unresolved as a number", changed("unresolved", 1), nullptr},
        {"not an object", Json::array(), nullptr},
    };
    for (const Case& c : cases) {
        // A case given nullptr has an empty function, which marks it as one that must be refused.
        if (!c.holds) {
            // A missing key, a wrong type and a bad date all give the same exception, so a reader
            // of the list has one kind to handle.
            EXPECT_THROW(PendingPosPayment::fromJson(c.json), MalformedAnswer) << c.name;
            continue;
        }
        // An unexpected exception is reported under the name of its case, and the loop goes on to
        // the remaining ones.
        try {
            EXPECT_TRUE(c.holds(PendingPosPayment::fromJson(c.json))) << c.name;
        } catch (const std::exception& error) {
            ADD_FAILURE() << c.name << ": " << error.what();
        }
    }
}

// Every entry stands for money taken from a card: a bad entry costs only itself, and a store
// that cannot be read at all is left for someone to look at, never written over.
TEST_F(PosTerminalScope, AnUnreadableStoreHoldsNothingAndIsNeverWrittenOver)
{
    PendingPosPaymentStore pending(store);
    const QString good =
        QString::fromStdString(Json::array({pendingPayment("r-1").toJson()}).dump());
    Json oneBad = Json::array({pendingPayment("r-1").toJson(), pendingPayment("r-2").toJson()});
    // The second entry loses a required key, so it cannot be read while the first still can.
    oneBad[1].erase("amount");
    const struct
    {
        const char* name;
        std::function<QCoro::Task<>()> write;
        QStringList read;
        // Says whether the stored value as a whole is beyond reading. A list with one bad entry is
        // not: it still yields r-1 and accepts new entries.
        bool unreadable;
    } cases[] = {
        {"absent", [&] { return store->remove(PendingPosPaymentStore::kKey); }, {}, false},
        {"empty text", [&] { return store->setText(PendingPosPaymentStore::kKey, {}); }, {}, false},
        {"not JSON", [&] { return store->setText(PendingPosPaymentStore::kKey, "[{"); }, {}, true},
        {"not a list",
         [&] { return store->setText(PendingPosPaymentStore::kKey, "{}"); },
         {},
         true},
        {"one bad entry",
         [&] {
             return store->setText(PendingPosPaymentStore::kKey,
                                   QString::fromStdString(oneBad.dump()));
         },
         {QStringLiteral("r-1")},
         false},
        {"not a text",
         [&] { return store->setBool(PendingPosPaymentStore::kKey, true); },
         {},
         true},
    };
    // Shows first that the store reads a good text under this key, so the empty results below come
    // from the bad values.
    syncAwait(store->setText(PendingPosPaymentStore::kKey, good));
    ASSERT_EQ(pending.all().size(), 1u) << "the control: a good text reads";
    for (const auto& c : cases) {
        // Each case puts its value over what the one before left under the key, so the cases do
        // not depend on each other's result.
        syncAwait(c.write());
        QStringList read;
        for (const PendingPosPayment& payment : pending.all())
            read << payment.resNum;
        EXPECT_EQ(read, c.read) << c.name;
        // Tries to add an entry to each kind of store. With a readable value r-3 joins what was
        // read, so the list with one bad entry gives r-1 and r-3. With an unreadable one the write
        // is left out and the list stays empty.
        syncAwait(pending.upsert(pendingPayment("r-3")));
        QStringList after;
        for (const PendingPosPayment& payment : pending.all())
            after << payment.resNum;
        EXPECT_EQ(after, c.unreadable ? QStringList{} : c.read + QStringList{QStringLiteral("r-3")})
            << c.name;
    }
    // Looks at what the last case left, so "not a text" has to stay last. The value is still the
    // flag, which shows that the added entry did not replace it.
    EXPECT_EQ(store->getBool(PendingPosPaymentStore::kKey), true) << "left as it was";
}

TEST_F(PosTerminalScope, OneEntryPerReferenceInWrittenOrderAndNoKeyWhenEmpty)
{
    PendingPosPaymentStore pending(store);
    // Joined into one string, so that a single comparison covers both the content and the order.
    const auto references = [&] {
        QStringList names;
        for (const PendingPosPayment& payment : pending.all())
            names << payment.resNum;
        return names.join(u',');
    };
    syncAwait(pending.upsert(pendingPayment("a")));
    syncAwait(pending.upsert(pendingPayment("b")));
    syncAwait(pending.upsert(pendingPayment("c")));
    EXPECT_EQ(references(), QStringLiteral("a,b,c"));
    // The reference is already stored, so the old entry goes and the changed one is appended: a,
    // b, c becomes b, c, a, and the count rises from 0 to 1.
    syncAwait(pending.upsert(pendingPayment("a").withAttempt()));
    EXPECT_EQ(references(), QStringLiteral("b,c,a")) << "a replaced entry moves to the end";
    EXPECT_EQ(pending.all().back().attempts, 1);
    syncAwait(pending.remove(QStringLiteral("c")));
    // Removing a reference that is not stored is no error and changes nothing.
    syncAwait(pending.remove(QStringLiteral("unknown")));
    EXPECT_EQ(references(), QStringLiteral("b,a"));
    syncAwait(pending.remove(QStringLiteral("b")));
    syncAwait(pending.remove(QStringLiteral("a")));
    // Removing the last entry takes the key away too and does not leave an empty list behind.
    EXPECT_TRUE(store->keys(QStringLiteral("pos_terminal.")).isEmpty());
}

TEST_F(PosTerminalScope, SettingsAreReadFromTheirKeysAndAStrangeDismissedFlagCountsAsDismissed)
{
    using C = PosTerminalSettingsController;
    struct Case
    {
        const char* name;
        std::function<void()> stored;
        PosTerminalSettings expected;
    };
    // The flags fail in different directions. A dismissed flag of the wrong type counts as true,
    // even for the text "false" or the number 0, so the offer stays hidden. A wrong type under the
    // enabled or account key reads as if nothing were stored.
    const Case cases[] = {
        {"nothing stored", [] {}, {false, std::nullopt, false}},
        {"all stored",
         [&] {
             syncAwait(store->setBool(C::kEnabledKey, true));
             syncAwait(store->setInt(C::kAccountKey, 7));
             syncAwait(store->setBool(C::kPromptDismissedKey, true));
         },
         {true, 7, true}},
        {"dismissed flag as text",
         [&] { syncAwait(store->setText(C::kPromptDismissedKey, QStringLiteral("false"))); },
         {false, std::nullopt, true}},
        {"dismissed flag as a number",
         [&] { syncAwait(store->setInt(C::kPromptDismissedKey, 0)); },
         {false, std::nullopt, true}},
        {"enabled and account of the wrong types",
         [&] {
             syncAwait(store->setText(C::kEnabledKey, QStringLiteral("true")));
             syncAwait(store->setText(C::kAccountKey, QStringLiteral("7")));
         },
         {false, std::nullopt, false}},
    };
    for (const Case& c : cases) {
        // The container is built after the values are stored, so the settings are read from them
        // and not from an earlier state.
        store = std::make_shared<MemoryPreferencesStore>();
        c.stored();
        EXPECT_EQ(scope()->read(posTerminalSettingsProvider), c.expected) << c.name;
    }
}

TEST_F(PosTerminalScope, SwitchingOffPutsTheOfferAwaySwitchingOnLeavesItAsItWas)
{
    using C = PosTerminalSettingsController;
    for (const bool dismissedBefore : {false, true}) {
        for (const bool enable : {false, true}) {
            store = std::make_shared<MemoryPreferencesStore>();
            if (dismissedBefore)
                syncAwait(store->setBool(C::kPromptDismissedKey, true));
            // An account is stored beforehand to show that switching the mode either way keeps it.
            syncAwait(store->setInt(C::kAccountKey, 5));
            auto container = scope();
            syncAwait(container->read(posTerminalSettingsProvider.notifier()).setEnabled(enable));
            // Switching off also dismisses the offer, and switching on does not bring a dismissed
            // one back. Of the four combinations, only switching on with nothing dismissed before
            // leaves the flag false.
            const bool dismissed = dismissedBefore || !enable;
            const std::string name =
                std::string(enable ? "on" : "off") + (dismissedBefore ? ", dismissed before" : "");
            EXPECT_EQ(container->read(posTerminalSettingsProvider),
                      (PosTerminalSettings{enable, 5, dismissed}))
                << name;
            EXPECT_EQ(store->getBool(C::kEnabledKey), enable) << name;
            // When the offer was never dismissed and the mode is switched on, the key may be
            // absent, which counts as not dismissed.
            EXPECT_EQ(store->getBool(C::kPromptDismissedKey).value_or(false), dismissed) << name;
            // Reads through a second container, so the values must have reached the store and not
            // just the state of the first one.
            EXPECT_EQ(scope()->read(posTerminalSettingsProvider),
                      (PosTerminalSettings{enable, 5, dismissed}))
                << name << ": the same after a restart";
        }
    }

    auto container = scope();
    // Checked in the store and in the running state, since setting the account has to update both.
    syncAwait(container->read(posTerminalSettingsProvider.notifier()).setAccount(12));
    EXPECT_EQ(store->getInt(C::kAccountKey), 12);
    EXPECT_EQ(container->read(posTerminalSettingsProvider).treasuryAccountId, 12);
}

TEST_F(PosTerminalScope, DismissingHidesTheOfferAtOnceEvenWhenTheStoreCannotSave)
{
    for (const bool saves : {true, false}) {
        store = std::make_shared<MemoryPreferencesStore>();
        auto container = scope();
        // Listening keeps the provider alive and up to date while the event loop runs.
        Subscription watching =
            container->listen(posTerminalPromptVisibleProvider, [](auto&&...) {});
        // The offer must be visible first, or its absence after dismissing would prove nothing. It
        // appears only once the terminal is known to be there.
        ASSERT_TRUE(
            testing::driveUntil([&] { return container->read(posTerminalPromptVisibleProvider); }));
        // Set only after the offer is up, so that the one write affected is that of the dismissal.
        store->setFailWrites(!saves);
        // The task is kept without waiting. A QCoro task starts running when it is called, so
        // whatever it does before its first suspension has already happened when the next line
        // reads the offer.
        QCoro::Task<> dismissing =
            container->read(posTerminalSettingsProvider.notifier()).dismissPrompt();
        EXPECT_FALSE(container->read(posTerminalPromptVisibleProvider))
            << "gone before the store answered; saves: " << saves;
        if (saves) {
            syncAwait(std::move(dismissing));
            EXPECT_FALSE(scope()->read(posTerminalPromptVisibleProvider)) << "and after a restart";
        } else {
            // The failed write still reaches whoever awaits the task, although the offer was
            // hidden before the error came out.
            EXPECT_THROW(syncAwait(std::move(dismissing)), PreferencesWriteError);
        }
    }
}

TEST_F(PosTerminalScope, ModeAndOfferFollowTheTerminalAndTheSettings)
{
    using C = PosTerminalSettingsController;
    struct Case
    {
        bool available;
        bool enabled;
        bool dismissed;
        bool active;
        bool offered;
    };
    // The mode is active when a terminal is present and enabled, whatever the dismissed flag says.
    // The offer shows only with a terminal present, the mode off and nothing dismissed, which is
    // the third case alone.
    const Case cases[] = {
        {false, false, false, false, false}, {false, true, false, false, false},
        {true, false, false, false, true},   {true, false, true, false, false},
        {true, true, false, true, false},    {true, true, true, true, false},
    };
    for (const Case& c : cases) {
        store = std::make_shared<MemoryPreferencesStore>();
        syncAwait(store->setBool(C::kEnabledKey, c.enabled));
        syncAwait(store->setBool(C::kPromptDismissedKey, c.dismissed));
        auto container = scope(c.available);
        std::vector<Subscription> watching;
        // Both providers are listened to before the wait, so that they follow the terminal's
        // answer when it arrives.
        watching.push_back(container->listen(posTerminalActiveProvider, [](auto&&...) {}));
        watching.push_back(container->listen(posTerminalPromptVisibleProvider, [](auto&&...) {}));
        // Until the terminal has answered, both values could be false just because nothing is
        // known yet, and the cases that expect false would pass for the wrong reason.
        ASSERT_TRUE(testing::driveUntil(
            [&] { return container->read(smartPosAvailableProvider).hasValue(); }));
        // Gives the providers that depend on the answer a turn to take it in before they are read.
        testing::processEvents();
        const std::string name = std::string("available ") + (c.available ? "1" : "0") +
                                 " enabled " + (c.enabled ? "1" : "0") + " dismissed " +
                                 (c.dismissed ? "1" : "0");
        EXPECT_EQ(container->read(posTerminalActiveProvider), c.active) << name;
        EXPECT_EQ(container->read(posTerminalPromptVisibleProvider), c.offered) << name;
    }
}

TEST_F(PosTerminalScope, OnlyUnresolvedPaymentsAreListedAndOnlyInTerminalMode)
{
    PendingPosPaymentStore pending(store);
    // Stored as u-2, open, u-1, so the expected "u-2,u-1" shows both that the open entry is left
    // out and that the stored order is kept, not a sorted one.
    syncAwait(pending.upsert(pendingPayment("u-2", true)));
    syncAwait(pending.upsert(pendingPayment("open")));
    syncAwait(pending.upsert(pendingPayment("u-1", true)));
    const auto listed = [](ProviderContainer& container) {
        // The subscription lasts until the names are collected, which keeps the list current
        // during the wait. The containers passed in are temporaries that live until the end of the
        // calling statement.
        Subscription watching = container.listen(unresolvedPosPaymentsProvider, [](auto&&...) {});
        testing::driveUntil([&] { return container.read(smartPosAvailableProvider).hasValue(); });
        testing::processEvents();
        QStringList names;
        for (const PendingPosPayment& payment : container.read(unresolvedPosPaymentsProvider))
            names << payment.resNum;
        return names.join(u',');
    };
    EXPECT_EQ(listed(*scope()), QString()) << "terminal mode is off";
    // Stays switched on for the two checks that follow, so the first of them differs only by the
    // missing terminal.
    syncAwait(store->setBool(PosTerminalSettingsController::kEnabledKey, true));
    EXPECT_EQ(listed(*scope(false)), QString()) << "no terminal";
    EXPECT_EQ(listed(*scope()), QStringLiteral("u-2,u-1"));
}

TEST(PosTerminalChannelTest, ADesktopIsNeverATerminal)
{
    // Nothing is overridden here, so this reads the channel the program itself gets on a desktop.
    ProviderContainer container;
    const auto channel = container.read(sepSmartPosChannelProvider);
    EXPECT_FALSE(syncAwait(channel->isAvailable()));
    const SepPurchaseResult result = syncAwait(channel->recover(QStringLiteral("r-1")));
    // The purchase is reported as found but not successful, with a message. That keeps it apart
    // from a purchase the terminal does not know, which would be put aside once old enough.
    EXPECT_TRUE(result.found);
    EXPECT_FALSE(result.success);
    EXPECT_EQ(
        result.message,
        QStringLiteral(
            "این قابلیت فقط روی دستگاه کارت‌خوان سپ در دسترس "
            "است."));
    // Acknowledging without a terminal must pass quietly, so a caller needs no check of its own
    // before it.
    EXPECT_NO_THROW(syncAwait(channel->acknowledge(QStringLiteral("r-1"))));
}

} // namespace
} // namespace orvane
