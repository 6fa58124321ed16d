// A card payment started from a screen against a scripted server: which terminal the request
// names (and whether it asks), what the sheet shows and offers in each phase, and how it ends.

#include "features/treasury/pos_remote_payment.h"
#include "features/treasury/pos_remote_sheet.h"
#include "invoicing/models/invoice.h"
#include "pos_remote/pos_remote_providers.h"
#include "pos_remote/pos_remote_terminal_id_controller.h"
#include "support/banner_fixture.h"
#include "widgets/money_formatter_scope.h"
#include "widgets/pos_payment_entry.h"

#include <QAbstractButton>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include <map>
#include <mutex>

namespace orvane::banners_test {
namespace {

using testing::TestRequest;
using testing::TestResponse;

// Counts what is written under each key, so "stored again" can be told from "left alone".
class CountingPreferences final : public PreferencesStore
{
public:
    std::optional<bool> getBool(const QString& key) const override { return m_inner.getBool(key); }
    std::optional<qint64> getInt(const QString& key) const override { return m_inner.getInt(key); }
    std::optional<QString> getText(const QString& key) const override
    {
        return m_inner.getText(key);
    }
    QStringList keys(const QString& prefix = {}) const override { return m_inner.keys(prefix); }
    QCoro::Task<> setBool(QString key, bool value) override
    {
        return m_inner.setBool(std::move(key), value);
    }
    QCoro::Task<> setInt(QString key, qint64 value) override
    {
        return m_inner.setInt(std::move(key), value);
    }
    // Text writes are the ones counted; the other calls just pass through to the store in memory.
    // The count is taken before the key is moved from.
    QCoro::Task<> setText(QString key, QString value) override
    {
        ++writes[key];
        return m_inner.setText(std::move(key), std::move(value));
    }
    QCoro::Task<> remove(QString key) override { return m_inner.remove(std::move(key)); }

    // Reading a key that was never written through [] gives 0, so "left alone" needs no special
    // case.
    std::map<QString, int> writes;

private:
    MemoryPreferencesStore m_inner;
};

// Lets a payment run while the test goes on: the optional stays empty until the task ends, then
// holds its answer. Both parameters are taken by value, so the coroutine keeps the task and the
// result alive even when the test has returned from the call that started it.
QCoro::Task<> payInto(QCoro::Task<bool> task, std::shared_ptr<std::optional<bool>> result)
{
    *result = co_await std::move(task);
}

// Runs the payment starter against a server whose answers the test sets with terminals() and
// serve(). The usual path is terminals(), pay(), awaitSheet(), a poll() that brings in the served
// status, and awaitResult() once the sheet has been left. Tests that loop over a table share one
// container, store and server between rows, so they must reset what an earlier row left behind.
class PosRemotePaymentTest : public BannerFixture
{
protected:
    PosRemotePaymentTest()
    {
        server.setHandler([this](const TestRequest& request) {
            // Held for the whole request, because the handler and the test may touch the scripted
            // state from different threads.
            std::lock_guard lock(m_mutex);
            if (request.method == "GET" && request.path == "/api/pos-terminals")
                return TestResponse(200, Json{{"data", m_terminals}}.dump());
            // Creating a request is answered with "pending" and cancellable whatever serve() was
            // given. A sheet therefore starts out waiting for the terminal, and the served status
            // shows up with a later read.
            if (request.method == "POST" && request.path == "/api/pos-payment-requests") {
                m_created.push_back(testing::bodyOf(request));
                return TestResponse(201, answer("pending", R"(,"can_cancel":true)"));
            }
            if (request.method == "GET" && request.path == "/api/pos-payment-requests/pr-1")
                return TestResponse(200, answer(m_status, m_extra));
            if (request.method == "POST" && request.path == "/api/pos-payment-requests/pr-1/cancel")
                return TestResponse(200, answer("cancelled", {}));
            // A request the script does not know gets an error answer instead of passing for a
            // success.
            return TestResponse(404, R"({"message":"x"})");
        });
        // The container and the test share one store, so the test can put values in before a
        // payment and count writes after it.
        makeContainer({sharedPreferencesProvider.overrideWithValue(
            std::shared_ptr<PreferencesStore>(counting))});
        anchor = new QLabel(QStringLiteral("invoice"));
        place(anchor);
    }
    // The handler captures this and locks members that are destroyed before the inherited server
    // is, so the server has to stop first. Settling then lets work already under way finish while
    // the fixture is still whole.
    ~PosRemotePaymentTest() override
    {
        server.stop();
        settle();
    }

    // The extra text is pasted in as raw JSON after the amount, so it must be empty or begin with
    // a comma: ,"can_cancel":true gives "amount":1250000,"can_cancel":true}}.
    static std::string answer(const std::string& status, const std::string& extra)
    {
        return R"({"data":{"id":"pr-1","status":")" + status +
               R"(","invoice_id":41,"amount":1250000)" + extra + "}}";
    }

    // (id, online) in list order.
    void terminals(std::vector<std::pair<const char*, bool>> list)
    {
        std::lock_guard lock(m_mutex);
        m_terminals = Json::array();
        for (const auto& [id, online] : list)
            m_terminals.push_back(Json{{"id", id},
                                       {"name", std::string("کارت‌خوان ") + id},
                                       {"online", online}});
    }
    // Sets what the next reads of the request return; a sheet that is already open sees it after a
    // poll. Leaving out the extra also drops the one set before.
    void serve(const std::string& status, const std::string& extra = {})
    {
        std::lock_guard lock(m_mutex);
        m_status = status;
        m_extra = extra;
    }
    // Returns a copy, so the caller can look through it without holding the lock.
    std::vector<Json> createdBodies()
    {
        std::lock_guard lock(m_mutex);
        return m_created;
    }
    void clearCreated()
    {
        std::lock_guard lock(m_mutex);
        m_created.clear();
    }

    // Started as the invoice payments card starts it: through the entry.
    std::shared_ptr<std::optional<bool>> pay()
    {
        auto result = std::make_shared<std::optional<bool>>();
        Invoice invoice;
        invoice.id = 41;
        // The task returned by payInto is dropped on purpose: a QCoro task starts at once and runs
        // on without its handle. The shared result is the way to learn how it ended.
        payInto(container->read(posPaymentStarterProvider)(anchor, *container, invoice), result);
        return result;
    }

    // Gives null when the sheet never appears, so callers assert on it before use. The assignment
    // inside the condition keeps the pointer from the last try.
    PosRemoteSheet* awaitSheet()
    {
        PosRemoteSheet* sheet = nullptr;
        driveUntil([&] { return (sheet = inModal<PosRemoteSheet>(PosRemoteSheet::kKey)); });
        return sheet;
    }
    void awaitTitle(PosRemoteSheet* sheet, const QString& title)
    {
        auto* label = sheet->findChild<QLabel*>(PosRemoteSheet::kTitleKey);
        // An ASSERT in a helper leaves the helper but not the test that called it.
        ASSERT_TRUE(driveUntil([&] { return label->text() == title; }))
            << label->text().toStdString();
    }
    void awaitResult(const std::shared_ptr<std::optional<bool>>& result)
    {
        ASSERT_TRUE(driveUntil([&] { return result->has_value(); })) << "never ended";
    }
    // Moves past one poll and lets its answer in.
    void poll()
    {
        clock.advance(PosRemoteFlow::kPollInterval);
        processEvents();
    }
    static QStringList shownKeys(QWidget* sheet)
    {
        QStringList keys;
        for (QWidget* child : sheet->findChildren<QWidget*>())
            if (!child->objectName().isEmpty() && child->isVisibleTo(sheet))
                keys << child->objectName();
        keys.sort();
        return keys;
    }
    // A label that is missing and one that is hidden both read as empty text, so expecting an
    // empty string covers either. Visibility is asked relative to the sheet, which leaves the
    // state of the windows around it out of the answer.
    static QString textOf(QWidget* sheet, const QString& key)
    {
        auto* label = sheet->findChild<QLabel*>(key);
        return label && label->isVisibleTo(sheet) ? label->text() : QString();
    }

    std::shared_ptr<CountingPreferences> counting = std::make_shared<CountingPreferences>();
    QLabel* anchor = nullptr;

private:
    // Guards the four members below, which the handler and the helpers above share.
    std::mutex m_mutex;
    std::vector<Json> m_created;
    Json m_terminals = Json::array();
    std::string m_status = "pending";
    std::string m_extra;
};

TEST_F(PosRemotePaymentTest, TheTerminalIsChosenOnlyWhenTheChoiceIsOpen)
{
    // What the test does about the question: expect none, click the second terminal, or press
    // Escape.
    enum class Sheet { none, chooseT2, dismiss };
    // The rows show which rule wins. With fewer than two terminals online nothing is asked, named
    // or stored, even if a last one is known. With two online, the last one is used again if it is
    // among them; otherwise the user is asked. This device's own terminal goes before all that:
    // t-9 is used with a claim although it is listed as offline and t-1 was the last.
    const struct
    {
        const char* name;
        std::vector<std::pair<const char*, bool>> list;
        std::optional<QString> last; // stored before
        std::optional<QString> own;  // this device's own terminal id
        Sheet sheet;
        // Null also selects the branch below that expects the payment to end without a sheet.
        const char* body; // the request created; nothing when none is
        int lastWrites;   // writes of the last terminal
    } cases[] = {
        {"one online",
         {{"t-1", true}, {"t-2", false}},
         std::nullopt,
         std::nullopt,
         Sheet::none,
         R"({"invoice_id":41})",
         0},
        {"none online",
         {{"t-1", false}},
         QStringLiteral("t-1"),
         std::nullopt,
         Sheet::none,
         R"({"invoice_id":41})",
         0},
        {"two, the last among them",
         {{"t-1", true}, {"t-2", true}},
         QStringLiteral("t-2"),
         std::nullopt,
         Sheet::none,
         R"({"invoice_id":41,"terminal_id":"t-2"})",
         1},
        {"two, the last offline",
         {{"t-1", true}, {"t-2", true}, {"t-3", false}},
         QStringLiteral("t-3"),
         std::nullopt,
         Sheet::chooseT2,
         R"({"invoice_id":41,"terminal_id":"t-2"})",
         1},
        {"two, the choice dismissed",
         {{"t-1", true}, {"t-2", true}},
         std::nullopt,
         std::nullopt,
         Sheet::dismiss,
         nullptr,
         0},
        {"this device paired",
         {{"t-1", true}, {"t-2", true}, {"t-9", false}},
         QStringLiteral("t-1"),
         QStringLiteral("t-9"),
         Sheet::none,
         R"({"invoice_id":41,"terminal_id":"t-9","claim":true})",
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        counting->writes.clear();
        clearCreated();
        terminals(c.list);
        if (c.last)
            testing::syncAwait(counting->setText(kPosLastTerminalKey, *c.last));
        else
            testing::syncAwait(counting->remove(kPosLastTerminalKey));
        // Storing the last terminal above counted as a write itself, so the tally starts again
        // here and holds what the payment writes.
        counting->writes.clear();
        // Set in every row, also to nothing, or the id of an earlier row would stay in the shared
        // container.
        testing::syncAwait(container->read(posRemoteTerminalIdProvider.notifier()).set(c.own));

        const auto result = pay();
        if (c.sheet != Sheet::none) {
            QWidget* choice = nullptr;
            ASSERT_TRUE(driveUntil(
                [&] { return (choice = inModal<QWidget>(QStringLiteral("pos-choose-sheet"))); }));
            auto* title = choice->findChild<QLabel*>(QStringLiteral("pos-choose-title"));
            ASSERT_NE(title, nullptr);
            EXPECT_EQ(title->text(), QStringLiteral("روی کدام کارت‌خوان؟"));
            EXPECT_NE(choice->findChild<QAbstractButton*>(posChooseKey(QStringLiteral("t-1"))),
                      nullptr);
            // In the row that lists t-3 it is offline; in the dismissed row it is not listed, so
            // the check holds for both.
            EXPECT_EQ(choice->findChild<QAbstractButton*>(posChooseKey(QStringLiteral("t-3"))),
                      nullptr)
                << "offline terminals are not offered";
            if (c.sheet == Sheet::chooseT2)
                QTest::mouseClick(
                    choice->findChild<QAbstractButton*>(posChooseKey(QStringLiteral("t-2"))),
                    Qt::LeftButton);
            else
                QTest::keyClick(openModal(), Qt::Key_Escape);
        }
        if (!c.body) {
            awaitResult(result);
            // The result is itself an optional, so a payment that has not ended would equal
            // neither true nor false.
            EXPECT_EQ(*result, false);
            // Gives a request sent late the time to reach the server before the list is found
            // empty.
            settle();
            EXPECT_TRUE(createdBodies().empty());
            EXPECT_EQ(inModal<PosRemoteSheet>(PosRemoteSheet::kKey), nullptr);
        } else {
            PosRemoteSheet* sheet = awaitSheet();
            ASSERT_NE(sheet, nullptr);
            // The sheet can be up before the server has seen the request, so its arrival is waited
            // for separately.
            ASSERT_TRUE(driveUntil([&] { return createdBodies().size() == 1; }));
            // The whole body is compared, so a terminal_id or claim that does not belong there
            // fails the row as well.
            EXPECT_EQ(createdBodies().front(), Json::parse(c.body));
            // Leaving the sheet while the request is still pending ends the payment with false,
            // and clears the screen for the next row.
            QTest::keyClick(openModal(), Qt::Key_Escape);
            awaitResult(result);
            EXPECT_EQ(*result, false);
        }
        // Naming the same terminal again still stores it: the row that reuses t-2 expects one
        // write, not none.
        EXPECT_EQ(counting->writes[kPosLastTerminalKey], c.lastWrites);
        settle();
    }
}

TEST_F(PosRemotePaymentTest, EachPhaseShowsItsTitleHintMessageAndOneButton)
{
    const QString cancelKey = PosRemoteSheet::kCancelKey;
    const QString hideKey = PosRemoteSheet::kHideKey;
    const QString closeKey = PosRemoteSheet::kCloseKey;
    // While a request is open the button follows can_cancel: with it, cancel is offered, also in
    // place of hide. Without it, waiting for the card offers hide and waiting for the terminal
    // offers nothing. Once a request has ended close is shown, and the cancelled row sends
    // can_cancel to prove that it no longer counts.
    const struct
    {
        const char* status;
        const char* extra;
        PosFlowPhase phase;
        QString button; // empty: none
        bool message;
    } cases[] = {
        {"delivered", R"(,"can_cancel":true)", PosFlowPhase::waitingTerminal, cancelKey, false},
        {"delivered", "", PosFlowPhase::waitingTerminal, {}, false},
        {"in_progress", "", PosFlowPhase::waitingCard, hideKey, false},
        {"in_progress", R"(,"can_cancel":true)", PosFlowPhase::waitingCard, cancelKey, false},
        {"failed", R"(,"failure_message":"کارت مسدود است","ref_num":"7788")", PosFlowPhase::failed,
         closeKey, true},
        {"expired", "", PosFlowPhase::expired, closeKey, false},
        {"dismissed", "", PosFlowPhase::unresolved, closeKey, false},
        {"cancelled", R"(,"can_cancel":true)", PosFlowPhase::cancelled, closeKey, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.status) + c.extra);
        terminals({{"t-1", true}});
        // Served before the payment starts, yet not seen until the poll, since creating the
        // request is answered with "pending".
        serve(c.status, c.extra);
        const auto result = pay();
        PosRemoteSheet* sheet = awaitSheet();
        ASSERT_NE(sheet, nullptr);
        awaitTitle(sheet, PosRemoteSheet::titleOf(PosFlowPhase::waitingTerminal));
        poll();
        awaitTitle(sheet, PosRemoteSheet::titleOf(c.phase));
        EXPECT_EQ(textOf(sheet, PosRemoteSheet::kHintKey),
                  PosRemoteSheet::hintOf(c.phase).value_or(QString()));
        // The amount in every answer of the script, formatted by the sheet's own formatter so that
        // the unit agrees.
        EXPECT_EQ(textOf(sheet, PosRemoteSheet::kAmountKey),
                  MoneyFormatterScope::of(sheet).formatWithUnit(1'250'000));
        EXPECT_EQ(textOf(sheet, PosRemoteSheet::kMessageKey),
                  c.message ? QStringLiteral("کارت مسدود است") : QString());
        // The read after the poll may keep the phase and change only what it allows.
        const auto buttonShown = [&] {
            // Joins the keys of all visible buttons, so two shown at once match no row and none
            // shown gives the empty string.
            QString shown;
            for (const QString& key : {cancelKey, hideKey, closeKey})
                if (sheet->findChild<QWidget*>(key)->isVisibleTo(sheet))
                    shown += key;
            return shown;
        };
        // In the second row the title is the same before and after the poll, while cancel, allowed
        // by the first answer, has to vanish. Waiting for the title alone would let the check run
        // too early.
        EXPECT_TRUE(driveUntil([&] { return buttonShown() == c.button; }))
            << buttonShown().toStdString();
        // The failed row is the one that sends a ref_num.
        EXPECT_EQ(sheet->findChild<QWidget*>(QStringLiteral("pos-remote-ref"))->isVisibleTo(sheet),
                  c.phase == PosFlowPhase::failed);
        // Cancelling does not close the sheet. The server's answer moves it to the cancelled
        // phase, and close then ends the payment.
        if (c.button == cancelKey) {
            QTest::mouseClick(sheet->findChild<QAbstractButton*>(cancelKey), Qt::LeftButton);
            awaitTitle(sheet, PosRemoteSheet::titleOf(PosFlowPhase::cancelled));
            EXPECT_TRUE(sheet->findChild<QWidget*>(closeKey)->isVisibleTo(sheet));
            QTest::mouseClick(sheet->findChild<QAbstractButton*>(closeKey), Qt::LeftButton);
        } else if (!c.button.isEmpty()) {
            QTest::mouseClick(sheet->findChild<QAbstractButton*>(c.button), Qt::LeftButton);
        } else {
            // With no button to press, Escape is the way out.
            QTest::keyClick(openModal(), Qt::Key_Escape);
        }
        awaitResult(result);
        EXPECT_EQ(*result, false);
        // Whatever phase it was left in, nothing is followed any more.
        settle();
        EXPECT_EQ(clock.pendingTimers(), 0);
    }
}

TEST_F(PosRemotePaymentTest, APaidRequestClosesTheSheetTwoSecondsLaterWithTrue)
{
    terminals({{"t-1", true}});
    const auto result = pay();
    PosRemoteSheet* sheet = awaitSheet();
    ASSERT_NE(sheet, nullptr);
    awaitTitle(sheet, PosRemoteSheet::titleOf(PosFlowPhase::waitingTerminal));
    // The failure message is sent along to show that a paid request leaves it out.
    serve("paid", R"(,"ref_num":"REF-0042","verify_queued":true,"failure_message":"x")");
    poll();
    awaitTitle(sheet, QStringLiteral("پرداخت شد"));
    // The reference stands between U+2066 and U+2069, which isolate it as left-to-right text
    // inside the Persian line, so its letters, hyphen and digits keep their order.
    EXPECT_EQ(textOf(sheet, PosRemoteSheet::kRefKey),
              QStringLiteral("شماره‌ی پیگیری: ") + QChar(0x2066) +
                  QStringLiteral("REF-0042") + QChar(0x2069));
    EXPECT_EQ(textOf(sheet, PosRemoteSheet::kVerifyKey), PosRemoteSheet::kVerifyQueuedText);
    EXPECT_EQ(textOf(sheet, PosRemoteSheet::kMessageKey), QString()) << "no message when paid";
    // A paid sheet offers no button because it closes by itself.
    for (const QString& key :
         {PosRemoteSheet::kCancelKey, PosRemoteSheet::kHideKey, PosRemoteSheet::kCloseKey})
        EXPECT_FALSE(sheet->findChild<QWidget*>(key)->isVisibleTo(sheet));

    // Stops one millisecond short of the delay, where the sheet must still be open and the payment
    // unfinished. The next millisecond ends it, which pins the delay from both sides.
    clock.advance(PosRemoteSheet::kPaidCloseDelay - std::chrono::milliseconds(1));
    processEvents();
    EXPECT_FALSE(result->has_value());
    EXPECT_NE(inModal<PosRemoteSheet>(PosRemoteSheet::kKey), nullptr);
    clock.advance(std::chrono::milliseconds(1));
    awaitResult(result);
    EXPECT_EQ(*result, true);
    // The result can arrive before the modal is gone, so closing gets time to finish.
    settle();
    EXPECT_EQ(openModal(), nullptr);
}

TEST_F(PosRemotePaymentTest, ARefusedStartSaysWhyUnderItsTitle)
{
    terminals({});
    // Replaces the fixture's handler. An empty terminal list does not stop the payment from being
    // tried: the request still goes out, and the text of the server's 422 is what the sheet must
    // show.
    server.setHandler([](const TestRequest& request) {
        if (request.path == "/api/pos-terminals")
            return TestResponse(200, R"({"data":[]})");
        return TestResponse(422, R"({"message":"هیچ کارت‌خوانی وصل نیست."})");
    });
    const auto result = pay();
    PosRemoteSheet* sheet = awaitSheet();
    ASSERT_NE(sheet, nullptr);
    awaitTitle(sheet, QStringLiteral("شروع نشد"));
    EXPECT_EQ(textOf(sheet, PosRemoteSheet::kMessageKey),
              QStringLiteral("هیچ کارت‌خوانی وصل نیست."));
    EXPECT_TRUE(sheet->findChild<QWidget*>(PosRemoteSheet::kCloseKey)->isVisibleTo(sheet));
    // No request was created, so there is no amount to show.
    EXPECT_FALSE(sheet->findChild<QWidget*>(PosRemoteSheet::kAmountKey)->isVisibleTo(sheet));
    QTest::mouseClick(sheet->findChild<QAbstractButton*>(PosRemoteSheet::kCloseKey),
                      Qt::LeftButton);
    awaitResult(result);
    EXPECT_EQ(*result, false);
}

TEST_F(PosRemotePaymentTest, TheScreenGoneBeforeTheListArrivesEndsWithFalse)
{
    terminals({{"t-1", true}});
    const auto result = pay();
    // pay() starts the task without driving events itself, so the anchor is gone before the answer
    // with the list is handled. The payment must then end by itself, with no request created.
    delete anchor;
    anchor = nullptr;
    awaitResult(result);
    EXPECT_EQ(*result, false);
    EXPECT_TRUE(createdBodies().empty());
}

} // namespace
} // namespace orvane::banners_test
