// The cash box and bank account screens, the manual transaction sheet and the terminal pairing
// page over a scripted server: what each shows, what it locks and what it offers.

#include "features/treasury/manual_treasury_transaction_sheet.h"
#include "features/treasury/pos_pairing_page.h"
#include "features/treasury/pos_recovery_host.h"
#include "features/treasury/treasury_account_form_page.h"
#include "features/treasury/treasury_account_list_page.h"
#include "features/treasury/treasury_account_list_rows.h"
#include "formatting/isolated_code.h"
#include "pos_remote/pos_remote_providers.h"
#include "pos_remote/pos_remote_terminal_id_controller.h"
#include "pos_terminal/pos_payment_service.h"
#include "pos_terminal/pos_terminal_providers.h"
#include "preferences/preferences_providers.h"
#include "preferences/user_preferences_controller.h"
#include "support/banner_fixture.h"
#include "support/fake_smart_pos_channel.h"
#include "support/typing.h"
#include "treasury/treasury_account_list_controller.h"
#include "treasury/treasury_providers.h"
#include "widgets/catalog_chip.h"
#include "widgets/empty_state_view.h"
#include "widgets/error_state_view.h"
#include "widgets/paged_list_view.h"
#include "widgets/row_columns.h"
#include "widgets/theme_application.h"
#include "widgets/treasury_account_picker.h"

#include <QAbstractButton>
#include <QApplication>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScopeGuard>
#include <QTest>

#include <atomic>
#include <mutex>

namespace orvane::banners_test {
namespace {

using testing::FakeSmartPosChannel;
using testing::syncAwait;
using testing::TestRequest;
using testing::TestResponse;

// Exercises the treasury pages against a scripted server that answers the account list from a
// string and notes each request other than a GET as a write. A test sets the answers, builds the
// container with start(), places a page or opens the sheet, and runs the event loop until the
// wanted row, field or message is there. Widgets are found by their object keys, while list rows
// are read through model roles and button rectangles. An empty list of writes shows that a form
// stopped before it sent anything. The last test needs none of this and checks the wording of
// recovery notices on plain values.
const char* const kAccounts =
    R"({"data":[{"id":1,"type":"bank","name":"جاری","bank_name":"ملت","account_number":"0101",)"
    R"("iban":"IR120000000000000000000101","account_id":1102,"is_active":true},)"
    R"({"id":2,"type":"cash","name":"دخل قدیم","account_id":1101,"is_active":false},)"
    R"({"id":3,"type":"cash","name":"صندوق","account_id":1103,"is_active":true}]})";

class TreasuryScreensTest : public BannerFixture
{
protected:
    TreasuryScreensTest()
    {
        server.setHandler([this](const TestRequest& request) {
            // The test changes the answers while the server may be serving a request, so the
            // handler and the helpers below take the same lock.
            std::lock_guard lock(m_mutex);
            if (request.method == "GET" && request.path == "/api/treasury-accounts")
                return TestResponse(m_accountsStatus, m_accounts);
            if (request.method != "GET") {
                // Noted before the answer goes out, so a refused write is in the list as well. The
                // same answer is given whatever the path was.
                m_writes.push_back(request.method + " " + request.path);
                return m_writeAnswer;
            }
            // Other reads fail with 404, among them the chart of accounts, and the pages have to
            // cope without that data.
            return TestResponse(404, "{}");
        });
    }
    // To be called after the first answers are set and before a page is placed, since the pages
    // take the container by reference.
    void start(std::vector<Override> extra = {}) { makeContainer(std::move(extra)); }
    void setView(AppView view)
    {
        UserPreferences preferences;
        preferences.appView = view;
        // The state is put in as already loaded, with the other preferences at their defaults, so
        // a page sees the chosen view at once. It has to follow start(), as a new container knows
        // nothing of it.
        container->read(userPreferencesControllerProvider.notifier())
            .setState(UserPreferencesLoaded{preferences});
    }
    template<typename W> W* find(QWidget* in, const QString& key)
    {
        W* found = nullptr;
        // Waits until the widget exists, which does not mean it is visible; a caller that needs
        // that checks it separately. After a timeout the result is null.
        driveUntil([&] {
            found = in->findChild<W*>(key);
            return found != nullptr;
        });
        return found;
    }
    void answerWrites(TestResponse answer)
    {
        std::lock_guard lock(m_mutex);
        m_writeAnswer = std::move(answer);
    }
    std::vector<std::string> writes()
    {
        std::lock_guard lock(m_mutex);
        // A copy is returned, so the caller can look at it after the lock is released.
        return m_writes;
    }

    std::mutex m_mutex;
    // Three accounts that differ where the screens do: an active bank account with number and
    // IBAN, an inactive cash box, and an active cash box.
    std::string m_accounts = kAccounts;
    int m_accountsStatus = 200;
    // The default is a successful creation. Tests about a refusal replace it through answerWrites.
    TestResponse m_writeAnswer = TestResponse(201, R"({"data":{"id":9,"type":"cash","name":"x",)"
                                                   R"("account_id":1,"is_active":true}})");
    std::vector<std::string> m_writes;
    std::vector<std::unique_ptr<QWidget>> m_pages;

    ~TreasuryScreensTest() override { m_pages.clear(); }
    // The shown row of the account, once the list holds it; invalid otherwise.
    QModelIndex rowOf(TreasuryAccountListPage* page, qint64 id)
    {
        QModelIndex row;
        driveUntil([&] {
            row = page->listView()->indexOfKey(TreasuryAccountRowDelegate::rowKey(id));
            // The list has to be visible too, because callers go on to measure the row and click
            // inside it. The index is looked up anew for each use, since a plain QModelIndex is
            // not kept up to date when the model changes.
            return row.isValid() && page->listView()->isVisible();
        });
        return row;
    }
    void pressRowButton(TreasuryAccountListPage* page, qint64 id, const QString& button)
    {
        PagedListView* list = page->listView();
        // The click goes to the list's viewport at the place the list reports for the button. An
        // empty rectangle means that the row does not offer the button.
        const QRect at = list->buttonRect(rowOf(page, id), button);
        ASSERT_FALSE(at.isEmpty());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at.center());
        processEvents();
    }
    // The texts of the enabled entries of the row's menu, opened by a right click on the row.
    QStringList rowMenu(TreasuryAccountListPage* page, qint64 id)
    {
        PagedListView* list = page->listView();
        const QPoint at = list->visualRect(rowOf(page, id)).center();
        // The event carries the position twice, in the viewport's coordinates and on the screen,
        // so that both the row and the place of the menu can be found from it.
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, list->viewport()->mapToGlobal(at));
        // sendEvent returns once the event is handled, so the menu has to open without blocking: a
        // menu that ran its own loop here would stop the test.
        QApplication::sendEvent(list->viewport(), &event);
        QStringList entries;
        for (QMenu* menu : list->findChildren<QMenu*>()) {
            // The list can still hold menus from earlier right clicks, and their entries must not
            // be mixed in.
            if (!menu->isVisible())
                continue;
            for (QAction* action : menu->actions())
                if (action->isEnabled())
                    entries << action->text();
            // An open popup menu takes the mouse input, so it is closed before the next click on
            // the list.
            menu->close();
        }
        processEvents();
        return entries;
    }
    template<typename Page> Page* placePage(Page* page)
    {
        // Ownership passes to the fixture here, and the same pointer is handed back with its own
        // type so that a test can create and place a page in one expression.
        m_pages.emplace_back(page);
        place(page);
        return page;
    }
};

TEST_F(TreasuryScreensTest, TheListShowsEachAccountAndLocksTransactionsOfInactiveOnes)
{
    start();
    auto* page = placePage(new TreasuryAccountListPage(*container));
    // Account 3 is the last in the answer, so once its row is there the rows of the others can be
    // read too.
    ASSERT_TRUE(rowOf(page, 3).isValid());
    PagedListView* list = page->listView();
    const auto text = [&](qint64 id, int role) { return rowOf(page, id).data(role); };
    // The account number and the IBAN read left to right among Persian words.
    EXPECT_EQ(text(1, TreasuryAccountRowDelegate::kBankLineRole).toString(),
              QStringLiteral("ملت · ") + isolatedCode(QStringLiteral("0101")));
    EXPECT_EQ(text(1, TreasuryAccountRowDelegate::kIbanRole).toString(),
              isolatedCode(QStringLiteral("IR120000000000000000000101")));
    // The row names the parts it shows, which lets the test tell a line that is left out from one
    // that is there and empty.
    EXPECT_TRUE(text(1, PagedListView::kPartKeysRole)
                    .toStringList()
                    .contains(TreasuryAccountRowDelegate::bankLineKey(1)));
    // The role gives an invalid value and not an empty string.
    EXPECT_FALSE(text(3, TreasuryAccountRowDelegate::kBankLineRole).isValid())
        << "a cash box has no bank line";
    EXPECT_FALSE(text(3, PagedListView::kPartKeysRole)
                     .toStringList()
                     .contains(TreasuryAccountRowDelegate::bankLineKey(3)));

    // Account 2 is the inactive one: it can still be edited, but no transaction can be entered for
    // it.
    const struct
    {
        qint64 id;
        bool transactions;
    } rows[] = {{1, true}, {2, false}, {3, true}};
    for (const auto& row : rows) {
        const QModelIndex index = rowOf(page, row.id);
        EXPECT_FALSE(list->buttonRect(index, TreasuryAccountRowDelegate::kEditButton).isEmpty())
            << row.id;
        EXPECT_EQ(
            !list->buttonRect(index, TreasuryAccountRowDelegate::kTransactionButton).isEmpty(),
            row.transactions)
            << row.id;
        // The row's menu offers the same, and locks the same.
        QStringList offered{QStringLiteral("ویرایش")};
        if (row.transactions)
            offered << QStringLiteral("ثبت تراکنش");
        EXPECT_EQ(rowMenu(page, row.id), offered) << row.id;
    }

    // The transaction button opens the sheet for its account.
    pressRowButton(page, 3, TreasuryAccountRowDelegate::kTransactionButton);
    ASSERT_TRUE(driveUntil(
        [&] { return inModal<QLabel>(ManualTreasuryTransactionSheet::kTitleKey) != nullptr; }));
    // The title ends in the account's name, which shows that the sheet was opened for the row
    // pressed and not for another.
    EXPECT_EQ(inModal<QLabel>(ManualTreasuryTransactionSheet::kTitleKey)->text(),
              QStringLiteral("تراکنش جدید — صندوق"));
}

// Dense rows under a header from the expanded width up, cards below it.
TEST_F(TreasuryScreensTest, TheListShowsTableRowsOnlyOnExpandedWindows)
{
    start();
    // One width well below the limit and one well above it, so the test does not depend on where
    // exactly the limit lies.
    const struct
    {
        int width;
        bool table;
    } cases[] = {{500, false}, {1280, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        // The window gets its size before the page is placed, so the page is laid out at this
        // width from the beginning.
        window.resize(c.width, 700);
        auto* page = placePage(new TreasuryAccountListPage(*container));
        ASSERT_TRUE(rowOf(page, 1).isValid());
        processEvents();
        PagedListView* list = page->listView();
        EXPECT_EQ(list->showsTable(), c.table);
        // A list of cards may have no header at all or a hidden one; both count as none.
        EXPECT_EQ(list->header() && list->header()->isVisible(), c.table);
        if (c.table)
            EXPECT_EQ(list->header()->titles(),
                      (QStringList{QStringLiteral("نام"), QStringLiteral("نوع"),
                                   QStringLiteral("نام بانک"), QStringLiteral("شماره شبا")}));
        // The heights are bounds and not exact values, as fonts differ between machines. The gap
        // between 56 and 90 still keeps the two forms apart.
        const int height = list->visualRect(rowOf(page, 1)).height();
        if (c.table)
            EXPECT_LE(height, 56) << "a dense row";
        else
            EXPECT_GE(height, 90) << "a card of four lines";
        // The page goes before the next round, so that no earlier list remains in the window when
        // its width changes.
        m_pages.clear();
        processEvents();
    }
}

TEST_F(TreasuryScreensTest, AnEmptyListOffersTheFirstAccount)
{
    // No lock is needed yet: the container that sends requests is built on the next line.
    m_accounts = R"({"data":[]})";
    start();
    auto* page = placePage(new TreasuryAccountListPage(*container));
    // There will be no row to wait for, so the end of loading is awaited instead. Looking earlier
    // could catch the page before it has decided what to show.
    ASSERT_TRUE(driveUntil([&] { return !page->isLoading(); }));
    auto* message = page->findChild<QLabel*>(EmptyStateView::kMessageObjectName);
    ASSERT_NE(message, nullptr);
    EXPECT_TRUE(message->isVisibleTo(page));
    EXPECT_EQ(message->text(), TreasuryAccountListPage::kEmptyText);
}

// A list that could not be read is not an empty one: its failure shows with a retry, and no first
// account is asked for.
TEST_F(TreasuryScreensTest, AListThatFailedToLoadOffersItsRetryInsteadOfAFirstAccount)
{
    {
        std::lock_guard lock(m_mutex);
        m_accountsStatus = 500;
        m_accounts = R"({"message":"حساب‌ها خوانده نشد."})";
    }
    start();
    auto* page = placePage(new TreasuryAccountListPage(*container));
    ASSERT_TRUE(driveUntil([&] { return !page->isLoading(); }));
    auto* message = page->findChild<QLabel*>(ErrorStateView::kMessageObjectName);
    ASSERT_NE(message, nullptr);
    EXPECT_TRUE(message->isVisibleTo(page));
    // The text is the server's own message, taken over unchanged.
    EXPECT_EQ(message->text(), QStringLiteral("حساب‌ها خوانده نشد."));
    auto* empty = page->findChild<QLabel*>(EmptyStateView::kMessageObjectName);
    // The view for the empty state may not have been built, or may be there and hidden; either is
    // right.
    EXPECT_FALSE(empty && empty->isVisibleTo(page)) << "no first account is asked for";

    {
        // The server recovers while the page is up, so the change is made under the lock. Nothing
        // is reloaded before the retry button is pressed.
        std::lock_guard lock(m_mutex);
        m_accountsStatus = 200;
        m_accounts = kAccounts;
    }
    auto* retry = page->findChild<QAbstractButton*>(ErrorStateView::kRetryObjectName);
    ASSERT_NE(retry, nullptr);
    QTest::mouseClick(retry, Qt::LeftButton);
    ASSERT_TRUE(driveUntil([&] { return rowOf(page, 1).isValid(); }));
    // The list has to take the place of the error view, and not just hold its rows behind it.
    EXPECT_TRUE(page->listView()->isVisibleTo(page));
}

// Leaving a new account after choosing only its type asks first, as a typed name does.
TEST_F(TreasuryScreensTest, ChangingOnlyTheTypeMarksTheFormChanged)
{
    start();
    // No account given means a new one, and a form nobody has touched must not count as changed.
    auto* form = placePage(new TreasuryAccountFormPage(*container, std::nullopt));
    EXPECT_FALSE(form->isDirty());
    auto* bank = form->findChild<QAbstractButton*>(
        TreasuryAccountFormPage::typeKey(TreasuryAccountType::bank));
    ASSERT_NE(bank, nullptr);
    QTest::mouseClick(bank, Qt::LeftButton);
    EXPECT_EQ(form->type(), TreasuryAccountType::bank);
    EXPECT_TRUE(form->isDirty());
    // The bank's name makes sense for a bank account, so its field appears together with the
    // choice of that type.
    EXPECT_TRUE(
        form->findChild<QWidget*>(TreasuryAccountFormPage::kBankNameKey)->isVisibleTo(form));

    // An edited account keeps its type and shows its ledger account locked.
    TreasuryAccount account;
    account.id = 1;
    account.type = TreasuryAccountType::cash;
    account.name = QStringLiteral("صندوق");
    account.accountId = 1101;
    account.isActive = true;
    // Passing an account opens the same page for editing, where the type buttons are there but
    // cannot be pressed.
    auto* edit = placePage(new TreasuryAccountFormPage(*container, account));
    auto* editBank = edit->findChild<QAbstractButton*>(
        TreasuryAccountFormPage::typeKey(TreasuryAccountType::bank));
    EXPECT_FALSE(editBank->isEnabled());
    auto* locked = edit->findChild<QLabel*>(TreasuryAccountFormPage::kAccountLockedKey);
    ASSERT_NE(locked, nullptr);
    // The chart is asked for from a server that answers 404, so the locked line has no name to
    // show for ledger account 1101 and falls back to a dash.
    EXPECT_EQ(locked->text(), QStringLiteral("—")) << "the chart has not loaded";
}

TEST_F(TreasuryScreensTest, ARefusalPointingAtTheAccountingViewOffersTheWayOnlyOutsideIt)
{
    const struct
    {
        const char* name;
        AppView view;
        bool offered;
    } cases[] = {{"business view", AppView::business, true},
                 {"accounting view", AppView::accounting, false}};
    for (const auto& c : cases) {
        // Every round gets a new container, so the view chosen in the round before has no effect
        // on this one.
        start();
        setView(c.view);
        // The refusal is an ordinary 422 whose text names the accounting view. The answer is the
        // same in both rounds, so the difference in what is offered comes from the current view
        // alone.
        answerWrites(TestResponse(
            422, R"({"message":"ساخت حساب با این تنظیم فقط در نمای حسابداری ممکن است."})"));
        auto* form = placePage(new TreasuryAccountFormPage(*container, std::nullopt));
        // A name is typed so that there is content which can be checked after the refusal.
        testing::typeText(form->findChild<QLineEdit*>(TreasuryAccountFormPage::kNameKey),
                          QStringLiteral("دخل"));
        QTest::mouseClick(form->findChild<QAbstractButton*>(TreasuryAccountFormPage::kSubmitKey),
                          Qt::LeftButton);
        ASSERT_TRUE(driveUntil([&] {
            return snackText().contains(QStringLiteral("نمای حسابداری"));
        })) << c.name;
        QWidget* bar = host.current();
        ASSERT_NE(bar, nullptr);
        // Someone already in the accounting view gets the message without the button, since it
        // would lead to where they are.
        EXPECT_EQ(bar->findChild<QWidget*>(TreasuryAccountFormPage::kGoAccountingViewKey) !=
                      nullptr,
                  c.offered)
            << c.name;
        // The form has to leave its submitting state after a refusal, so that the user can correct
        // it and send it again.
        EXPECT_TRUE(driveUntil([&] { return !form->isSubmitting(); })) << c.name;
        EXPECT_EQ(form->findChild<QLineEdit*>(TreasuryAccountFormPage::kNameKey)->text(),
                  QStringLiteral("دخل"))
            << c.name << ": the form keeps its content";
        // The bar is taken down by hand, because the next round waits for the same words and would
        // otherwise find them in the old bar. The page then goes before start() replaces the
        // container it refers to.
        host.hideCurrent();
        m_pages.clear();
        settle();
    }
}

TEST_F(TreasuryScreensTest, ASettlementWaitsForItsPartyAndALockedSheetForNothingElse)
{
    start();
    TreasuryAccount cash;
    cash.id = 3;
    cash.type = TreasuryAccountType::cash;
    cash.name = QStringLiteral("صندوق");
    cash.isActive = true;
    // No page is placed in this test, so the window that the sheet opens over has to be shown
    // here.
    window.show();
    processEvents();
    const auto open = [&](std::optional<Party> party) {
        // The call is started without waiting for it, because the test has to use the sheet while
        // it is open. The wait below for the save button tells when the sheet is there.
        runDetached(showManualTreasuryTransactionSheet(&window, *container, cash, std::move(party),
                                                       TreasuryTransactionType::payment));
        EXPECT_TRUE(driveUntil([&] {
            return inModal<QWidget>(ManualTreasuryTransactionSheet::kSubmitKey) != nullptr;
        }));
    };
    open(std::nullopt);
    auto* submit = inModal<QAbstractButton>(ManualTreasuryTransactionSheet::kSubmitKey);
    // With no reason chosen the button can be pressed; what is missing is then told by error
    // lines. A settlement without a party is the case that locks it.
    EXPECT_TRUE(submit->isEnabled());
    QTest::mouseClick(inModal<QAbstractButton>(ManualTreasuryTransactionSheet::reasonChipKey(
                          TreasuryTransactionReason::partySettlement)),
                      Qt::LeftButton);
    // The reason alone changed, and it asks for a party, so the field for one appears at the same
    // moment.
    EXPECT_FALSE(submit->isEnabled()) << "no party chosen yet";
    EXPECT_TRUE(inModal<QWidget>(ManualTreasuryTransactionSheet::kPartyKey)->isVisible());
    // Receipt labels until the mode changes.
    EXPECT_EQ(inModal<QAbstractButton>(
                  ManualTreasuryTransactionSheet::reasonChipKey(TreasuryTransactionReason::owner))
                  ->text(),
              QStringLiteral("آورده مالک"));
    QTest::mouseClick(inModal<QAbstractButton>(
                          ManualTreasuryTransactionSheet::modeKey(ManualTransactionMode::payment)),
                      Qt::LeftButton);
    // Changing between receipt and payment drops the chosen reason, and with it the need for a
    // party. A settlement that stayed chosen would keep the button locked.
    EXPECT_TRUE(submit->isEnabled()) << "the mode asks for the reason again";
    // The same reason reads differently by direction: the owner's money coming in becomes the
    // owner's withdrawal.
    EXPECT_EQ(inModal<QAbstractButton>(
                  ManualTreasuryTransactionSheet::reasonChipKey(TreasuryTransactionReason::owner))
                  ->text(),
              QStringLiteral("برداشت مالک"));
    // The amount is checked when the save is pressed.
    QTest::mouseClick(inModal<QAbstractButton>(ManualTreasuryTransactionSheet::reasonChipKey(
                          TreasuryTransactionReason::misc)),
                      Qt::LeftButton);
    // No amount was typed, and the button is enabled all the same. The press brings up the error
    // line and sends nothing.
    QTest::mouseClick(submit, Qt::LeftButton);
    auto* amountError = inModal<QLabel>(
        ManualTreasuryTransactionSheet::errorKey(ManualTreasuryTransactionSheet::kAmountKey));
    ASSERT_NE(amountError, nullptr);
    EXPECT_EQ(amountError->text(), ManualTreasuryTransactionForm::kAmountNotPositive);
    EXPECT_TRUE(writes().empty());
    // The first sheet has to be closed completely before the second is opened, because the lookups
    // search whichever modal is open.
    QTest::keyClick(openModal(), Qt::Key_Escape);
    ASSERT_TRUE(driveUntil([&] { return openModal() == nullptr; }));

    Party party;
    party.id = 9;
    party.name = QStringLiteral("رضا");
    // With a party given the sheet is a settlement from the start, so the mode and the reason are
    // settled and their fields stay hidden.
    open(party);
    EXPECT_EQ(inModal<QLabel>(ManualTreasuryTransactionSheet::kTitleKey)->text(),
              QStringLiteral("پرداخت به رضا — صندوق"));
    EXPECT_FALSE(inModal<QWidget>(ManualTreasuryTransactionSheet::kModeKey)->isVisible());
    EXPECT_FALSE(inModal<QWidget>(ManualTreasuryTransactionSheet::kReasonKey)->isVisible());
    auto* partyField = inModal<QAbstractButton>(ManualTreasuryTransactionSheet::kPartyKey);
    EXPECT_EQ(partyField->text(), QStringLiteral("رضا"));
    EXPECT_FALSE(partyField->isEnabled()) << "a locked party does not open the picker";
    // The party is already known, so the button is not held back as it was above.
    EXPECT_TRUE(inModal<QAbstractButton>(ManualTreasuryTransactionSheet::kSubmitKey)->isEnabled());
}

// The sheet is as tall as its fields while the window has room, also once a save shows their
// error lines: the description at the foot stays whole instead of under the sheet's lower edge,
// where a scroll capped at a fixed number of lines had put it.
TEST_F(TreasuryScreensTest, TheSheetShowsItsLastFieldWholeWhileTheWindowHasRoom)
{
    // The fields' padding and font, which make the sheet as tall as it is, are the theme's.
    applyOrvaneTheme(*qApp, buildOrvaneTheme());
    // The theme is set on the whole application, so the guard takes its style sheet and palette
    // off again however the test ends.
    const auto plain = qScopeGuard([] {
        qApp->setStyleSheet(QString());
        QApplication::setPalette(QPalette());
    });
    start();
    TreasuryAccount bank;
    bank.id = 1;
    bank.type = TreasuryAccountType::bank;
    bank.name = QStringLiteral("حساب جاری");
    bank.isActive = true;
    // High enough that the sheet never has a reason to scroll, which is the condition the test is
    // about.
    window.resize(1280, 800);
    window.show();
    processEvents();
    runDetached(showManualTreasuryTransactionSheet(&window, *container, bank, std::nullopt,
                                                   TreasuryTransactionType::payment));
    ASSERT_TRUE(driveUntil(
        [&] { return inModal<QWidget>(ManualTreasuryTransactionSheet::kSubmitKey) != nullptr; }));
    // Follows the field up to its window and cuts its rectangle to each parent on the way. A field
    // 60 pixels high that starts at 380 in a parent of 400 keeps 20 and is not whole. Only the
    // height is compared, so a cut at the side is not noticed.
    const auto wholeInSight = [](QWidget* field) {
        QRect seen = field->rect();
        for (QWidget* part = field; !part->isWindow(); part = part->parentWidget())
            seen = seen.translated(part->pos()) & part->parentWidget()->rect();
        return seen.height() == field->height();
    };
    auto* description = inModal<QWidget>(ManualTreasuryTransactionSheet::kDescriptionKey);
    ASSERT_NE(description, nullptr);
    // Sizes follow from layout events, so several rounds of them are run before measuring.
    // Measuring straight after a change would see the old geometry.
    processEvents(5);
    EXPECT_TRUE(wholeInSight(description)) << "before a save";
    // Another reason adds the account it is booked against.
    QTest::mouseClick(inModal<QAbstractButton>(ManualTreasuryTransactionSheet::reasonChipKey(
                          TreasuryTransactionReason::other)),
                      Qt::LeftButton);
    // The added account field makes the content taller, and the sheet has to grow by it instead of
    // pushing the description out of sight.
    processEvents(5);
    EXPECT_TRUE(wholeInSight(description)) << "with the account of another reason";
    // The amount is still empty, so this press adds error lines and with them the greatest height
    // in this test.
    QTest::mouseClick(inModal<QAbstractButton>(ManualTreasuryTransactionSheet::kSubmitKey),
                      Qt::LeftButton);
    ASSERT_NE(inModal<QLabel>(ManualTreasuryTransactionSheet::errorKey(
                  ManualTreasuryTransactionSheet::kAmountKey)),
              nullptr);
    processEvents(5);
    EXPECT_TRUE(wholeInSight(description)) << "with the error lines of a save";
    EXPECT_TRUE(writes().empty());
}

// Enter after the amount of a settlement records it: the date already says today.
TEST_F(TreasuryScreensTest, EnterInASettlementsAmountRecordsIt)
{
    start();
    TreasuryAccount cash;
    cash.id = 3;
    cash.type = TreasuryAccountType::cash;
    cash.name = QStringLiteral("صندوق");
    cash.isActive = true;
    Party party;
    party.id = 9;
    party.name = QStringLiteral("رضا");
    window.show();
    processEvents();
    // With the account, the party and the direction given, the amount is the one thing left to
    // enter.
    runDetached(showManualTreasuryTransactionSheet(&window, *container, cash, party,
                                                   TreasuryTransactionType::receipt));
    auto* amount = inModal<QLineEdit>(ManualTreasuryTransactionSheet::kAmountKey);
    ASSERT_NE(amount, nullptr);
    // The field is focused first, as it would be for a user who types the amount and presses Enter
    // in it.
    amount->setFocus();
    QTest::keyClicks(amount, QStringLiteral("500"));
    QTest::keyClick(amount, Qt::Key_Return);
    ASSERT_TRUE(driveUntil([&] { return !writes().empty(); })) << "Enter recorded nothing";
    // The one press of Enter has sent one request by the time the first is seen.
    EXPECT_EQ(writes().size(), 1u);
}

// Adds a fake terminal channel to the scripted server and the page handling of the base fixture,
// so the same page can be opened on a terminal and on another device. Tests here call startOn in
// place of start.
class PosPairingPageTest : public TreasuryScreensTest
{
protected:
    void startOn(bool terminal)
    {
        channel = std::make_shared<FakeSmartPosChannel>(terminal);
        // The container sees the channel as const, while the fixture keeps its own pointer to the
        // same object.
        start({sepSmartPosChannelProvider.overrideWithValue(
            std::shared_ptr<const SepSmartPosChannel>(channel))});
    }
    std::shared_ptr<FakeSmartPosChannel> channel;
};

TEST_F(PosPairingPageTest, ADeviceThatIsNoTerminalShowsOnlyTheEmptyStateUnlessPaired)
{
    startOn(false);
    auto* page = placePage(new PosPairingPage(*container));
    // The message can be missing at first or be there and hidden, so both are checked in each
    // round of the wait.
    ASSERT_TRUE(driveUntil([&] {
        auto* message = page->findChild<QLabel*>(EmptyStateView::kMessageObjectName);
        return message && message->isVisibleTo(page);
    }));
    EXPECT_EQ(page->findChild<QLabel*>(EmptyStateView::kMessageObjectName)->text(),
              PosPairingPage::kEmptyText);
    // The pairing form is not built at all here, which is stronger than being hidden.
    EXPECT_EQ(page->findChild<QWidget*>(PosPairingPage::kSubmitKey), nullptr);

    // A terminal id stored earlier shows the paired view anyway; nothing granted yet.
    syncAwait(container->read(posRemoteTerminalIdProvider.notifier()).set(QStringLiteral("t-1")));
    // The stored id outweighs the missing terminal: the page already open changes to the paired
    // view without being placed again.
    ASSERT_TRUE(driveUntil(
        [&] { return page->findChild<QLabel*>(PosPairingPage::kPairedTitleKey) != nullptr; }));
    // Both permission rows carry their fix button, since neither permission has been granted.
    for (const char* permission : {"overlay", "battery"})
        EXPECT_NE(page->findChild<QWidget*>(PermissionRow::fixKey(QString::fromLatin1(permission))),
                  nullptr)
            << permission;
}

TEST_F(PosPairingPageTest, OnATerminalPairingNeedsAnActiveBankAccountAndAName)
{
    // Cash boxes and inactive banks are never offered.
    m_accounts = R"({"data":[{"id":2,"type":"cash","name":"دخل","account_id":1,"is_active":true},)"
                 R"({"id":4,"type":"bank","name":"بسته","account_id":2,"is_active":false}]})";
    startOn(true);
    auto* page = placePage(new PosPairingPage(*container));
    // The hint is awaited twice, first until it exists and then until it is visible, because it
    // depends on the accounts having been read.
    auto* noBank = find<QLabel>(page, PosPairingPage::kNoBankKey);
    ASSERT_NE(noBank, nullptr);
    ASSERT_TRUE(driveUntil([&] { return noBank->isVisibleTo(page); }));
    // Neither account of this answer qualifies: one is active but a cash box, the other a bank
    // account but inactive.
    EXPECT_FALSE(page->findChild<QAbstractButton*>(PosPairingPage::kSubmitKey)->isEnabled());

    {
        std::lock_guard lock(m_mutex);
        m_accounts = kAccounts;
    }
    // The page stays open and the list is read again through its controller, so this also checks
    // that the form follows a change of the accounts. Account 1 is now the one active bank
    // account.
    syncAwait(container->read(treasuryAccountListControllerProvider.notifier()).reload());
    auto* submit = page->findChild<QAbstractButton*>(PosPairingPage::kSubmitKey);
    ASSERT_TRUE(driveUntil([&] { return submit->isEnabled(); }));
    auto* name = page->findChild<QLineEdit*>(PosPairingPage::kNameKey);
    // The field is emptied first, so a name the page may have filled in cannot satisfy the check.
    name->clear();
    // Three spaces count as no name. The button stays enabled for them, and the check is made when
    // it is pressed.
    QTest::keyClicks(name, QStringLiteral("   "));
    QTest::mouseClick(submit, Qt::LeftButton);
    auto* error = page->findChild<QLabel*>(PosPairingPage::kErrorKey);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->text(), PosPairingPage::kMissingText);
    EXPECT_TRUE(writes().empty()) << "nothing is called";
}

// Each payment dropped in a round names its own reference number; of those still waiting, the
// first one speaks for the rest.
TEST(PosRecoveryNoticesTest, EveryDroppedPaymentIsToldWithItsOwnReference)
{
    // The last value tells the two kinds of unrecorded charge apart: true for a payment that is
    // dropped, false for one that is still waiting.
    const auto dropped = [](const char* ref) {
        return PosPaymentOutcome{PosPaymentStatus::chargedNotRecorded,
                                 QStringLiteral("ثبت نشد ") + QLatin1String(ref), true};
    };
    const PosPaymentOutcome waiting{PosPaymentStatus::chargedNotRecorded,
                                    QStringLiteral("بعداً ثبت می‌شود"), false};
    const PosPaymentOutcome recorded{PosPaymentStatus::recorded, std::nullopt, false};
    using Notice = PosRecoveryHost::Notice;
    // In the second case one payment was recorded, so its count comes first although it lies
    // between the two dropped ones, and 111 and 222 follow in their order. In the third, two
    // payments wait with the same text and give a single notice, placed after the one for 333
    // although a waiting payment came first. The flag is false for the count of recorded payments
    // and true for the others.
    const struct
    {
        const char* name;
        std::vector<PosPaymentOutcome> outcomes;
        std::vector<Notice> notices;
    } cases[] = {
        {"nothing", {}, {}},
        {"two dropped",
         {dropped("111"), recorded, dropped("222")},
         {{QStringLiteral(
               "1 پرداخت کارتی نیمه‌کاره روی فاکتور ثبت شد."),
           false},
          {QStringLiteral("ثبت نشد 111"), true},
          {QStringLiteral("ثبت نشد 222"), true}}},
        {"waiting after dropped",
         {waiting, dropped("333"), waiting},
         {{QStringLiteral("ثبت نشد 333"), true},
          {QStringLiteral("بعداً ثبت می‌شود"), true}}},
    };
    // The notices are worked out from the outcomes alone, so no host, container or terminal is
    // needed here.
    for (const auto& c : cases)
        EXPECT_EQ(PosRecoveryHost::noticesFor(c.outcomes), c.notices) << c.name;
}

} // namespace
} // namespace orvane::banners_test
