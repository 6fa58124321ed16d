// The pickers with the keyboard alone: the field opens with Enter or Space, the arrows move
// between the rows (from the search field into the list and back), Enter chooses the row in
// focus, typing searches, and Escape closes with nothing.

#include "widgets/account_picker_field.h"
#include "widgets/ledger_account_picker.h"
#include "widgets/paged_list_view.h"
#include "widgets/party_picker_sheet.h"
#include "widgets/treasury_account_picker.h"

#include "support/scripted_general_api.h"

#include "platform/testing/sync_await.h"
#include "platform/ui/detached.h"
#include "support/typing.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

namespace orvane {
namespace {

using testing::driveUntil;
using testing::processEvents;

// Holds what a picker answered, shared between the test and the detached coroutine that waits for
// it. An empty `value` means two things, still open or closed without a choice, so the tests wait
// on `done` and read `value` only after that.
template<typename T> struct KeyOutcome
{
    bool done = false;
    std::optional<T> value;
};

// Both parameters are taken by value because the coroutine outlives the expression that starts it:
// its frame must own the task and a share of the outcome. That share also keeps the outcome alive
// when a failed assertion leaves the test while the picker is still waiting.
template<typename T>
QCoro::Task<> collectKeyAnswer(QCoro::Task<std::optional<T>> task,
                               std::shared_ptr<KeyOutcome<T>> into)
{
    // The value is written before `done`, so a test that sees `done` finds the answer already in
    // place.
    into->value = co_await std::move(task);
    into->done = true;
}

// Builds an active account whose type follows from the id: odd ids are cash and even ones bank, so
// 1 and 3 are cash and 2 is a bank account.
TreasuryAccount treasury(qint64 id, const QString& name)
{
    TreasuryAccount account;
    account.id = id;
    account.type = id % 2 ? TreasuryAccountType::cash : TreasuryAccountType::bank;
    account.name = name;
    account.isActive = true;
    return account;
}

// The parent alone decides the rest: without one the account is a group that cannot be posted to,
// with one it is a postable detail. `ledger(10, …)` is thus a group, and `ledger(11, …, 10)` a
// detail under it. The code is the id as text.
Account ledger(qint64 id, const QString& name, std::optional<qint64> parent = std::nullopt)
{
    Account account;
    account.id = id;
    account.parentId = parent;
    account.level = parent ? AccountLevel::detail : AccountLevel::group;
    account.code = QString::number(id);
    account.name = name;
    account.isPostable = parent.has_value();
    account.isActive = true;
    return account;
}

// One visible window serves a whole test, and the cases looped over inside a test share it. Each
// case must therefore see its own picker closed before the next one starts.
class PickerKeyboardTest : public ::testing::Test
{
protected:
    PickerKeyboardTest()
    {
        // The direction belongs to the whole application, so it is set before the window and any
        // picker are built.
        QGuiApplication::setLayoutDirection(Qt::RightToLeft);
        window = std::make_unique<QWidget>();
        new QVBoxLayout(window.get());
        window->resize(480, 800);
        window->show();
        window->activateWindow();
        processEvents();
    }
    ~PickerKeyboardTest() override
    {
        // The window goes first and the events run afterwards, so that work queued by its
        // destruction is handled before the next test begins.
        window.reset();
        processEvents(5);
    }

    // Keys go where the user's would: to the widget with the focus.
    static void press(Qt::Key key)
    {
        // The focus is looked up anew for each key, since the key before may have moved it, as
        // Down does from the search into the list. A failed assertion here returns from this
        // helper only; the calling test runs on.
        QWidget* target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr) << "nothing has the focus";
        QTest::keyClick(target, key);
        processEvents();
    }
    static QString focusedName()
    {
        // Without a focused widget the name is empty, so a comparison fails with a readable
        // message instead of dereferencing null.
        QWidget* focused = QApplication::focusWidget();
        return focused ? focused->objectName() : QString();
    }
    // The barrier of the modal open now; one closed before may linger until deleted.
    QDialog* overlay() const
    {
        for (QDialog* barrier : window->findChildren<QDialog*>(QStringLiteral("modal-barrier")))
            if (barrier->isVisible())
                return barrier;
        return nullptr;
    }
    bool open() const { return overlay() != nullptr; }
    // Each case starts in the window, as a user coming back to it would.
    void activate()
    {
        // Qt reports a focus widget only while one of the application's windows is active, and
        // `press` depends on that. The picker of the case before was the last to hold the
        // keyboard, so activation is asked for again.
        window->activateWindow();
        QApplication::setActiveWindow(window.get());
        processEvents();
    }

    // The order matters: the arrow cases count rows from the top, so two steps down from account 1
    // must land on account 3.
    std::vector<TreasuryAccount> accounts{treasury(1, QStringLiteral("صندوق اصلی")),
                                          treasury(2, QStringLiteral("بانک ملت")),
                                          treasury(3, QStringLiteral("صندوق دوم"))};
    // One group and its three postable children. The ledger test offers only the children as
    // choices and passes the group along in the full chart.
    std::vector<Account> chart{
        ledger(10, QStringLiteral("هزینه‌ها")), ledger(11, QStringLiteral("اجاره"), 10),
        ledger(12, QStringLiteral("حقوق"), 10), ledger(13, QStringLiteral("آب و برق"), 10)};
    std::unique_ptr<QWidget> window;
};

TEST_F(PickerKeyboardTest, TheTreasuryPickerMovesWithTheArrowsAndChoosesWithEnter)
{
    struct Case
    {
        const char* name;
        std::optional<qint64> selected;
        std::vector<Qt::Key> keys;
        std::optional<qint64> chosen; // nothing: closed without a choice
    };
    // With nothing selected the keyboard starts on account 1, so Down, Down, Enter goes 1, 2, 3
    // and answers 3. With 2 selected, a single Down already reaches 3. The escape case also moves
    // to 3 first, which shows that moving the row does not count as choosing it.
    const std::vector<Case> cases{
        {"enter on the first row", std::nullopt, {Qt::Key_Return}, 1},
        {"down twice", std::nullopt, {Qt::Key_Down, Qt::Key_Down, Qt::Key_Enter}, 3},
        {"down and back up", std::nullopt, {Qt::Key_Down, Qt::Key_Up, Qt::Key_Return}, 1},
        {"starts on the selected row", 2, {Qt::Key_Return}, 2},
        {"space chooses too", 2, {Qt::Key_Down, Qt::Key_Space}, 3},
        {"escape", 2, {Qt::Key_Down, Qt::Key_Escape}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TreasuryAccountPickerOptions options;
        options.selectedId = c.selected;
        options.optionKey = [](const TreasuryAccount& a) {
            return QStringLiteral("treasury-option-") + QString::number(a.id);
        };
        activate();
        // A new outcome for each case, so that `done` left set by the case before cannot end this
        // one's wait.
        auto outcome = std::make_shared<KeyOutcome<TreasuryAccount>>();
        runDetached(
            collectKeyAnswer(showTreasuryAccountPicker(window.get(), accounts, options), outcome));
        ASSERT_TRUE(driveUntil([&] { return open(); }));
        processEvents();
        // With no field to type into, the rows hold the keyboard and show where it starts.
        const auto* rows = qobject_cast<PagedListView*>(QApplication::focusWidget());
        // The cast gives null both when nothing has the focus and when another kind of widget has
        // it, so this one check covers both.
        ASSERT_NE(rows, nullptr);
        EXPECT_TRUE(rows->showsFocusRing());
        for (Qt::Key key : c.keys)
            press(key);
        ASSERT_TRUE(driveUntil([&] { return outcome->done; }));
        // An empty answer becomes an empty optional, which equals the empty `chosen` of the escape
        // case; otherwise the ids are compared.
        EXPECT_EQ(outcome->value ? std::optional(outcome->value->id) : std::nullopt, c.chosen);
        processEvents(5);
    }
}

TEST_F(PickerKeyboardTest, TheLedgerPickerSearchesAsTypedAndGoesFromTheSearchIntoTheList)
{
    struct Case
    {
        const char* name;
        QString typed;
        std::vector<Qt::Key> keys;
        std::optional<std::optional<qint64>> chosen; // outer nothing: closed; inner: the none row
    };
    // `std::optional<qint64>()` makes the outer optional full and the inner one empty, meaning the
    // none row was chosen, while `std::nullopt` leaves the outer one empty. Typing "ق" matches 12
    // and 13, so Down enters at 12, the second Down reaches 13, and no none row is counted.
    // Without typing the none row is first: Down, Up, Down, Down goes none row, search, none row,
    // 11.
    const std::vector<Case> cases{
        {"enter in the search takes the first match",
         QStringLiteral("حقوق"),
         {Qt::Key_Return},
         std::optional<qint64>(12)},
        {"down from the search reaches the first match",
         QStringLiteral("ق"),
         {Qt::Key_Down, Qt::Key_Down, Qt::Key_Return},
         std::optional<qint64>(13)},
        {"without a search the none row comes first",
         {},
         {Qt::Key_Down, Qt::Key_Return},
         std::optional<qint64>()},
        {"up from the first row goes back to the search",
         {},
         {Qt::Key_Down, Qt::Key_Up, Qt::Key_Down, Qt::Key_Down, Qt::Key_Return},
         std::optional<qint64>(11)},
        {"enter without a match keeps it open",
         QStringLiteral("zzz"),
         {Qt::Key_Return, Qt::Key_Escape},
         std::nullopt},
        {"escape from the list", {}, {Qt::Key_Down, Qt::Key_Escape}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LedgerAccountPickerOptions options;
        // Only the three details can be chosen; the group at `chart[0]` appears in `allAccounts`
        // alone.
        options.accounts = {chart[1], chart[2], chart[3]};
        options.allAccounts = chart;
        options.noneLabel = QStringLiteral("بدون حساب");
        options.title = QStringLiteral("حساب");
        activate();
        auto outcome = std::make_shared<KeyOutcome<LedgerAccountChoice>>();
        runDetached(collectKeyAnswer(showLedgerAccountPicker(window.get(), options), outcome));
        ASSERT_TRUE(driveUntil([&] { return open(); }));
        processEvents();
        EXPECT_EQ(focusedName(), LedgerAccountPickerSheet::kDefaultSearchObjectName)
            << "typing starts in the search";
        // Cases with no text skip typing, so their keys act on the unfiltered rows. Unlike in the
        // party test, no clock is advanced between the typing and the keys.
        if (!c.typed.isEmpty())
            testing::typeText(QApplication::focusWidget(), c.typed);
        for (Qt::Key key : c.keys)
            press(key);
        ASSERT_TRUE(driveUntil([&] { return outcome->done; }));
        if (!c.chosen) {
            EXPECT_FALSE(outcome->value.has_value());
        } else {
            ASSERT_TRUE(outcome->value.has_value());
            // A chosen none row is an answer that is present but has no account, so it compares as
            // empty against the inner optional.
            EXPECT_EQ(outcome->value->account ? std::optional(outcome->value->account->id)
                                              : std::nullopt,
                      *c.chosen);
        }
        processEvents(5);
    }
}

TEST_F(PickerKeyboardTest, TheFieldOpensFromTheKeyboardAndTakesTheChoice)
{
    // Return, Space and the keypad's Enter are separate key codes, so each gets its own pass with
    // a new field.
    for (Qt::Key opening : {Qt::Key_Return, Qt::Key_Space, Qt::Key_Enter}) {
        SCOPED_TRACE(opening);
        activate();
        auto* field = new TreasuryAccountPickerField(QStringLiteral("حساب"), {});
        // Adding the field to the layout makes the window its parent, so it is still freed if an
        // assertion leaves the test before the `delete` below.
        window->layout()->addWidget(field);
        TreasuryAccountList list;
        list.accounts = accounts;
        field->setAccounts(list);
        processEvents();
        // A page focusing the field itself (its first field) reaches the box.
        auto* box = field->findChild<QPushButton*>(AccountPickerFieldBase::kBoxObjectName);
        field->setFocus();
        processEvents();
        // Checked before the key is sent, because `press` would deliver it to whatever else held
        // the focus.
        ASSERT_TRUE(box->hasFocus());
        press(opening);
        ASSERT_TRUE(driveUntil([&] { return open(); })) << "the key opened the picker";
        processEvents();
        press(Qt::Key_Down);
        press(Qt::Key_Return);
        // The field is new and holds no value, so the first value seen is this pass's choice: the
        // rows start at account 1 and one Down leads to 2.
        ASSERT_TRUE(driveUntil([&] { return field->value().has_value(); }));
        EXPECT_EQ(field->value()->id, 2);
        // The picker must be gone before its field is deleted. A barrier still visible would also
        // satisfy `open()` in the next pass before its key had opened anything.
        ASSERT_TRUE(driveUntil([&] { return !open(); }));
        delete field;
        processEvents(5);
    }
}

// Five active customers "طرف 1" … "طرف 5" on one page; `q` keeps the names that hold it.
class PartyPickerKeyboardTest : public testing::ScriptedGeneralApi
{
protected:
    // Answers every request alike, whatever its path; only the query counts. A request with
    // `recent=1` gets an empty list because the loop condition fails at once.
    testing::TestResponse route(const testing::TestRequest& request) override
    {
        const QString q = queryValue(request, "q");
        Json data = Json::array();
        for (int id = 1; id <= 5 && queryValue(request, "recent") != u"1"; ++id) {
            const std::string name = "طرف " + std::to_string(id);
            // A plain substring test: "طرف 3" keeps only party 3, while "طرف" would keep all five.
            if (!q.isEmpty() && !QString::fromStdString(name).contains(q))
                continue;
            data.push_back(Json{{"id", id},
                                {"type", "customer"},
                                {"name", name},
                                {"phone", ""},
                                {"is_active", true},
                                {"outstanding_balance", 0}});
        }
        return testing::TestResponse(
            200, Json{{"data", data}, {"meta", {{"current_page", 1}, {"last_page", 1}}}}.dump());
    }

    PartyPickerKeyboardTest() { QGuiApplication::setLayoutDirection(Qt::RightToLeft); }
    ~PartyPickerKeyboardTest() override
    {
        // This body runs before the base fixture's destructor, so the sheet, which was given
        // `*container`, is destroyed ahead of it.
        window.reset();
        processEvents(5);
    }

    void open()
    {
        window = std::make_unique<QWidget>();
        window->resize(480, 800);
        window->show();
        window->activateWindow();
        QApplication::setActiveWindow(window.get());
        processEvents();
        runDetached(
            collectKeyAnswer(showPartyPickerSheet(window.get(), *container, false), outcome));
        // The sheet may not exist on the first polls, hence the null check. Waiting for the load
        // to end ensures the keys meet rows and not an empty list.
        ASSERT_TRUE(driveUntil([&] {
            auto* sheet = window->findChild<PartyPickerSheet*>();
            return sheet && !sheet->controller().state().loading;
        }));
        processEvents();
    }
    static void press(Qt::Key key)
    {
        QWidget* target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr) << "nothing has the focus";
        QTest::keyClick(target, key);
        processEvents();
    }

    std::unique_ptr<QWidget> window;
    // Each test gets a new fixture and with it an outcome that is not yet done; `open` is called
    // once per test.
    std::shared_ptr<KeyOutcome<Party>> outcome = std::make_shared<KeyOutcome<Party>>();
};

TEST_F(PartyPickerKeyboardTest, TypingSearchesAndTheKeysReachAndChooseARow)
{
    open();
    QWidget* search = QApplication::focusWidget();
    ASSERT_NE(search, nullptr);
    EXPECT_EQ(search->objectName(), PartyPickerSheet::kSearchKey) << "typing starts in the search";
    testing::typeText(search, QStringLiteral("طرف 3"));
    // Moves the fixture's clock past the pause the search waits for after typing, so the test need
    // not wait it out in real time.
    clock.advance(kPickerSearchPause);
    auto* sheet = window->findChild<PartyPickerSheet*>();
    // `loading` is already false from the first load, so it cannot show alone that the search has
    // run. The drop from five items to one does.
    ASSERT_TRUE(driveUntil([&] {
        return !sheet->controller().state().loading &&
               sheet->controller().state().items.size() == 1;
    })) << "the search ran on the typed text";

    // Tab walks on from the search until the list has the focus.
    for (int i = 0; i < 12 && !qobject_cast<PagedListView*>(QApplication::focusWidget()); ++i)
        press(Qt::Key_Tab);
    ASSERT_NE(qobject_cast<PagedListView*>(QApplication::focusWidget()), nullptr)
        << "the list is reached from the keyboard";
    press(Qt::Key_Return);
    ASSERT_TRUE(driveUntil([&] { return outcome->done; }));
    ASSERT_TRUE(outcome->value.has_value());
    EXPECT_EQ(outcome->value->id, 3);
}

TEST_F(PartyPickerKeyboardTest, DownFromTheSearchEntersTheListAndEnterTakesTheFirstParty)
{
    open();
    ASSERT_EQ(QApplication::focusWidget()->objectName(), PartyPickerSheet::kSearchKey);
    press(Qt::Key_Down);
    auto* list = qobject_cast<PagedListView*>(QApplication::focusWidget());
    ASSERT_NE(list, nullptr) << "Down moves from the search into the list";
    // The current row is identified by its key, so this shows that Down landed on party 1 and not
    // merely somewhere in the list.
    EXPECT_EQ(list->currentIndex().data(PagedListView::kKeyRole).toString(),
              PartyPickerSheet::itemKey(1));
    EXPECT_FALSE(outcome->done) << "moving chooses nothing";

    // Back in the search, Enter takes the first party shown.
    auto* sheet = window->findChild<PartyPickerSheet*>();
    sheet->findChild<QWidget*>(PartyPickerSheet::kSearchKey)->setFocus();
    processEvents();
    press(Qt::Key_Return);
    ASSERT_TRUE(driveUntil([&] { return outcome->done; }));
    ASSERT_TRUE(outcome->value.has_value());
    EXPECT_EQ(outcome->value->id, 1);
}

TEST_F(PartyPickerKeyboardTest, EscapeClosesWithNothing)
{
    open();
    press(Qt::Key_Escape);
    // Waiting for `done` is what tells a closed sheet from one still open, as the value is empty
    // in both.
    ASSERT_TRUE(driveUntil([&] { return outcome->done; }));
    EXPECT_FALSE(outcome->value.has_value());
}

} // namespace
} // namespace orvane
