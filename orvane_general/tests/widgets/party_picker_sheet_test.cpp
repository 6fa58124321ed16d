// The party picker against a scripted server: chips and their keys, typing on the fake clock,
// the empty and error views, paging with a failed further page, the quick add and the two ways
// it opens.

#include "widgets/party_picker_sheet.h"

#include "platform/ui/detached.h"
#include "support/scripted_general_api.h"
#include "support/typing.h"
#include "widgets/catalog_chip.h"
#include "widgets/empty_state_view.h"
#include "widgets/error_state_view.h"
#include "widgets/orvane_drop_down.h"
#include "widgets/paged_list_footer.h"
#include "widgets/paged_list_view.h"
#include "widgets/theme_application.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTest>

#include <mutex>

namespace orvane {
namespace {

using namespace std::chrono_literals;
using testing::driveUntil;
using testing::processEvents;
using testing::TestRequest;
using testing::TestResponse;

// The flag is separate from the party because an empty party alone cannot tell a picker that is
// still open from one that closed without a choice.
struct PickerOutcome
{
    bool done = false;
    std::optional<Party> party;
};

// Both parameters are taken by value so that the coroutine's frame owns them while it is
// suspended; references could dangle by the time the picker closes. The party is stored before the
// flag is set, since tests wait for the flag and then read the party.
QCoro::Task<> collect(QCoro::Task<std::optional<Party>> task, std::shared_ptr<PickerOutcome> into)
{
    into->party = co_await std::move(task);
    into->done = true;
}

// Parties "طرف 1" … "طرف n", ten to a page; debtors are the odd ids. `recent=1` answers the
// recent ids. A POST creates a party from the body it is sent.
class PartyPickerSheetTest : public testing::ScriptedGeneralApi
{
protected:
    // route() holds it for a whole request, and a test takes it before reading created. The two
    // settings below are changed only before open(), when the picker has not asked for anything
    // yet.
    std::mutex mutex;
    int partyCount = 25;
    // Answered in this order, unsorted. Left empty, the picker shows no recent chip and starts on
    // all parties.
    std::vector<qint64> recentIds;
    // Bodies of accepted POSTs exactly as sent; a refused one is not recorded.
    std::vector<Json> created;

    // The id decides everything, so a test can work out what a row must show. Multiples of 5 are
    // customers and the rest suppliers. Odd ids owe 12340 and even ones are owed 500, as the sign
    // tells, and only party 1 has a telephone.
    static Json partyJson(qint64 id)
    {
        return Json{{"id", id},
                    {"type", id % 5 == 0 ? "customer" : "supplier"},
                    {"name", "طرف " + std::to_string(id)},
                    {"phone", id == 1 ? "09120000001" : ""},
                    {"is_active", true},
                    {"outstanding_balance", id % 2 == 1 ? 12340 : -500}};
    }

    // Answers from the fixture's fields and refuses any other path with 404. It takes no notice of
    // a party type in the query, so leaving customers out of a supplier picker is up to the picker
    // itself.
    TestResponse route(const TestRequest& request) override
    {
        std::lock_guard lock(mutex);
        if (request.path != "/api/parties")
            return TestResponse(404, R"({"message":"not here"})");
        if (request.method == "POST") {
            Json body = Json::parse(request.body);
            if (body.value("name", "") == "تکراری")
                return TestResponse(
                    422, R"({"message":"این نام قبلاً ثبت شده است.","errors":{"name":["تکراری"]}})");
            created.push_back(body);
            Json party = body;
            // The size is read after the push, so new ids start at 901, clear of the listed ones.
            party["id"] = 900 + qint64(created.size());
            party["is_active"] = true;
            return TestResponse(201, Json{{"data", party}}.dump());
        }
        const int page = pageOf(request);
        std::vector<qint64> ids;
        // The recent list ignores the search text and the balance filter.
        if (queryValue(request, "recent") == u"1") {
            ids = recentIds;
        } else {
            const QString q = queryValue(request, "q");
            const QString balance = queryValue(request, "balance");
            // The text is matched anywhere in the name: "طرف 2" finds 2 and 20 to 25 but not 12,
            // where a 1 follows the space.
            for (qint64 id = 1; id <= partyCount; ++id) {
                if (!q.isEmpty() &&
                    !QString::fromStdString(partyJson(id)["name"].get<std::string>()).contains(q))
                    continue;
                if (balance == u"debtor" && id % 2 == 0)
                    continue;
                if (balance == u"creditor" && id % 2 == 1)
                    continue;
                ids.push_back(id);
            }
        }
        Json data = Json::array();
        // Page 3 of 25 parties covers indexes 20 to 24. A page past the end gives an empty array,
        // not an error.
        for (size_t i = size_t(page - 1) * 10; i < ids.size() && i < size_t(page) * 10; ++i)
            data.push_back(partyJson(ids[i]));
        // Rounds up, so 25 parties make (25 + 9) / 10 = 3 pages. An empty list still reports one
        // page, which keeps current_page from exceeding last_page on the first request.
        const int lastPage = std::max<int>(1, int((ids.size() + 9) / 10));
        return TestResponse(
            200, Json{{"data", data}, {"meta", {{"current_page", page}, {"last_page", lastPage}}}}
                     .dump());
    }

    std::unique_ptr<QWidget> window;
    // Shared with the coroutine in collect(), which may still write to it after the test has moved
    // on to another outcome.
    std::shared_ptr<PickerOutcome> outcome = std::make_shared<PickerOutcome>();

    PartyPickerSheetTest() { QGuiApplication::setLayoutDirection(Qt::RightToLeft); }
    // The window goes first and the event loop gets a few turns, so that whatever its closing has
    // queued runs while the outcome and the base fixture still exist.
    ~PartyPickerSheetTest() override
    {
        window.reset();
        processEvents(5);
    }

    // Starts the picker and returns once its first load has ended, whether that load succeeded or
    // failed; the test of the first page's error relies on this. Fields that shape the answers
    // have to be set before the call.
    void open(bool suppliers = false, int width = 480)
    {
        window = std::make_unique<QWidget>();
        window->resize(width, 800);
        window->show();
        processEvents();
        // Detached because the task finishes only when the picker closes; waiting for it here
        // would never reach the test's own steps.
        runDetached(collect(showPartyPickerSheet(window.get(), *container, suppliers), outcome));
        // The sheet may not exist yet on the first checks, so it is tested before its state is
        // read.
        ASSERT_TRUE(driveUntil([&] { return sheet() && !sheet()->controller().state().loading; }));
        processEvents();
    }
    // Null before open() and after the window is reset, so callers need an open picker.
    PartyPickerSheet* sheet() const
    {
        return window ? window->findChild<PartyPickerSheet*>() : nullptr;
    }
    // A key can belong to a hidden widget as well, so a plain findChild might return the wrong
    // one. A null key matches by type alone, which is how the empty and error views are found.
    // Gives null when nothing of that type and key is on show.
    template<typename W = QWidget> W* visible(const QString& key) const
    {
        for (W* widget : window->findChildren<W*>(key))
            if (widget->isVisible())
                return widget;
        return nullptr;
    }
    // Replaces the text and moves the fake clock over the typing pause, without which no search
    // would start. For an empty text nothing is typed, and clearing the field is the change that
    // triggers the reload.
    void search(const QString& text)
    {
        auto* field = visible<QLineEdit>(PartyPickerSheet::kSearchKey);
        field->clear();
        testing::typeText(field, text);
        clock.advance(kPickerSearchPause);
        ASSERT_TRUE(driveUntil([&] { return !sheet()->controller().state().loading; }));
        processEvents();
    }
    std::vector<qint64> expectedIds(std::initializer_list<qint64> ids) { return ids; }
    // Both ends are included.
    std::vector<qint64> range(qint64 from, qint64 to)
    {
        std::vector<qint64> ids;
        for (qint64 id = from; id <= to; ++id)
            ids.push_back(id);
        return ids;
    }
    PagedListView* list() const { return visible<PagedListView>(PartyPickerSheet::kListKey); }
    // The party's row in the list, when it shows one.
    QModelIndex rowOf(qint64 id) const
    {
        // The list is not on show while an empty or error view replaces it; that gives an invalid
        // index, the same as for a party the list does not hold.
        PagedListView* view = list();
        return view ? view->indexOfKey(PartyPickerSheet::itemKey(id)) : QModelIndex();
    }
    // A null string when no empty view is on show, so a comparison fails instead of the test
    // crashing.
    QString emptyMessage() const
    {
        auto* view = visible<EmptyStateView>(QString());
        return view ? view->findChild<QLabel*>(EmptyStateView::kMessageObjectName)->text()
                    : QString();
    }
};

TEST_F(PartyPickerSheetTest, OpensOnAllPartiesWithKeysForEveryPart)
{
    open();
    for (const QString& key : {PartyPickerSheet::kQuickAddKey, PartyPickerSheet::kSearchKey,
                               PartyPickerSheet::kScopesKey, PartyPickerSheet::kListKey,
                               PartyPickerSheet::scopeKey(PartyScope::all),
                               PartyPickerSheet::scopeKey(PartyScope::debtor),
                               PartyPickerSheet::scopeKey(PartyScope::creditor)})
        EXPECT_TRUE(visible(key)) << key.toStdString();
    // Rows are painted by the list: their keys are the model's.
    ASSERT_TRUE(rowOf(1).isValid());
    EXPECT_EQ(rowOf(1).data(PagedListView::kPartKeysRole).toStringList(),
              QStringList{PartyPickerSheet::balanceKey(1)});
    // No recent parties: no recent chip, and "all" is the chosen one.
    EXPECT_FALSE(visible(PartyPickerSheet::scopeKey(PartyScope::recent)));
    EXPECT_TRUE(visible<CatalogChip>(PartyPickerSheet::scopeKey(PartyScope::all))->isSelected());
    EXPECT_EQ(visible<QPushButton>(PartyPickerSheet::kQuickAddKey)->text(),
              QStringLiteral("مشتری جدید"));
    EXPECT_EQ(sheet()->shownIds(), range(1, 10));

    // The row: name, telephone, and the balance in the display unit with its colour.
    const QModelIndex row = rowOf(1);
    EXPECT_EQ(row.data(kPickerTitleRole).toString(), QStringLiteral("طرف 1"));
    EXPECT_EQ(row.data(kPickerSubtitleRole).toString(), QStringLiteral("09120000001"));
    EXPECT_EQ(rowOf(2).data(kPickerSubtitleRole).toString(), QString());
    // The server's amount is ten times the displayed one: 12340 reads as 1,234. For party 2 below,
    // -500 becomes 50 without a minus, because the word and the colour carry the sign.
    EXPECT_EQ(row.data(PartyPickerSheet::kBalanceTextRole).toString(),
              QStringLiteral("بدهکار 1,234 تومان"));
    EXPECT_EQ(row.data(PartyPickerSheet::kBalanceColorRole).value<QColor>(),
              currentOrvaneTheme().scheme.error);
    EXPECT_EQ(rowOf(2).data(PartyPickerSheet::kBalanceTextRole).toString(),
              QStringLiteral("بستانکار 50 تومان"));
    EXPECT_EQ(rowOf(2).data(PartyPickerSheet::kBalanceColorRole).value<QColor>(),
              currentOrvaneTheme().scheme.primary);

    // Item views take mouse events on their viewport, and visualRect() is in the viewport's
    // coordinates, so the click has to go there and not to the list itself.
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, list()->visualRect(row).center());
    ASSERT_TRUE(driveUntil([&] { return outcome->done; }));
    ASSERT_TRUE(outcome->party);
    EXPECT_EQ(outcome->party->id, 1);
}

TEST_F(PartyPickerSheetTest, TheKeyboardWalksTheRowsAndEnterChoosesOne)
{
    open();
    PagedListView* view = list();
    // The reason matters: the focus ring is expected for focus that arrives by keyboard.
    view->setFocus(Qt::TabFocusReason);
    processEvents();
    // The keyboard lands on the first row and shows its ring there.
    EXPECT_EQ(view->currentIndex(), rowOf(1));
    EXPECT_TRUE(view->showsFocusRing());
    QTest::keyClick(view, Qt::Key_Down);
    QTest::keyClick(view, Qt::Key_Down);
    EXPECT_EQ(view->currentIndex(), rowOf(3));
    QTest::keyClick(view, Qt::Key_Up);
    EXPECT_FALSE(outcome->done) << "moving chooses nothing";
    // Two steps down from row 1 and one up leave row 2 current, and that is the party Enter must
    // return.
    QTest::keyClick(view, Qt::Key_Return);
    ASSERT_TRUE(driveUntil([&] { return outcome->done; }));
    ASSERT_TRUE(outcome->party);
    EXPECT_EQ(outcome->party->id, 2);
}

TEST_F(PartyPickerSheetTest, ASupplierPickerNeverListsCustomers)
{
    open(true);
    // A page may add fewer rows than it carried; the list then fills itself with the next.
    const std::vector<qint64> shown = sheet()->shownIds();
    // The first page brings ids 1 to 10, of which 5 and 10 are customers, leaving 8 rows. More may
    // already have arrived from the next page, so only the first 8 are compared exactly, and the
    // loop checks whatever else is shown.
    ASSERT_GE(shown.size(), 8u);
    EXPECT_EQ(std::vector<qint64>(shown.begin(), shown.begin() + 8),
              (std::vector<qint64>{1, 2, 3, 4, 6, 7, 8, 9}));
    for (qint64 id : shown)
        EXPECT_NE(id % 5, 0) << id;
    EXPECT_EQ(visible<QPushButton>(PartyPickerSheet::kQuickAddKey)->text(),
              QStringLiteral("تأمین‌کننده جدید"));
}

TEST_F(PartyPickerSheetTest, RecentPartiesFirstThenTypingSearchesAllOfThem)
{
    recentIds = {7, 3};
    open();
    EXPECT_TRUE(visible<CatalogChip>(PartyPickerSheet::scopeKey(PartyScope::recent))->isSelected());
    EXPECT_EQ(sheet()->shownIds(), (std::vector<qint64>{7, 3}));

    // Typing waits for the pause of the fake clock.
    auto* field = visible<QLineEdit>(PartyPickerSheet::kSearchKey);
    testing::typeText(field, QStringLiteral("طرف 2"));
    // One millisecond short of the pause must change nothing; the next one completes 400 ms and
    // starts the search.
    clock.advance(399ms);
    processEvents();
    EXPECT_EQ(sheet()->shownIds(), (std::vector<qint64>{7, 3}));
    clock.advance(1ms);
    ASSERT_TRUE(driveUntil([&] { return sheet()->shownIds().size() == 7; }));
    EXPECT_EQ(sheet()->shownIds(), (std::vector<qint64>{2, 20, 21, 22, 23, 24, 25}));
    // Searching has moved the choice from the recent parties to all of them. Clearing the search
    // afterwards stays on all and does not go back to recent.
    EXPECT_TRUE(visible<CatalogChip>(PartyPickerSheet::scopeKey(PartyScope::all))->isSelected());

    search(QString());
    EXPECT_EQ(sheet()->shownIds(), range(1, 10));
    EXPECT_TRUE(visible<CatalogChip>(PartyPickerSheet::scopeKey(PartyScope::all))->isSelected());
}

TEST_F(PartyPickerSheetTest, EmptyListsSayWhyForEachScopeAndSearch)
{
    partyCount = 0;
    open();
    struct Case
    {
        PartyScope scope;
        const char* query;
        const char* message;
        bool offersAdd;
    };
    const Case cases[] = {
        {PartyScope::all, "", "هنوز مشتری‌ای ثبت نشده است.", false},
        {PartyScope::debtor, "", "مشتری بدهکاری وجود ندارد.", false},
        {PartyScope::creditor, "", "مشتری بستانکاری وجود ندارد.", false},
        {PartyScope::creditor, "رضا", "مشتری‌ای با این مشخصات پیدا نشد.",
         true},
    };
    // The same picker serves all cases, so each one sets both the chip and the search text and
    // does not depend on what the previous one left. The last case leaves the search in place for
    // the steps after the loop.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        visible<CatalogChip>(PartyPickerSheet::scopeKey(c.scope))->click();
        ASSERT_TRUE(driveUntil([&] { return !sheet()->controller().state().loading; }));
        search(QString::fromUtf8(c.query));
        EXPECT_EQ(emptyMessage(), QString::fromUtf8(c.message));
        auto* action = visible<QPushButton>(EmptyStateView::kActionObjectName);
        // The offer to add appears only with a search text, which is what gives the new party its
        // name.
        EXPECT_EQ(action != nullptr, c.offersAdd);
        if (action)
            EXPECT_EQ(action->text(), QStringLiteral("افزودن «رضا»"));
    }

    // Adding from there opens the quick add with the search as the name, and the new party
    // closes both the dialog and the picker.
    visible<QPushButton>(EmptyStateView::kActionObjectName)->click();
    // The dialog is looked up through the picker's window, so it has to be among that window's
    // descendants.
    ASSERT_TRUE(
        driveUntil([&] { return visible(PartyPickerQuickAddDialog::kNameKey) != nullptr; }));
    EXPECT_EQ(visible<QLineEdit>(PartyPickerQuickAddDialog::kNameKey)->text(),
              QStringLiteral("رضا"));
    testing::typeText(visible<QLineEdit>(PartyPickerQuickAddDialog::kPhoneKey),
                      QStringLiteral("۰۹۱۲"));
    // Persian digits are converted in the field itself, so the user sees the same Latin digits
    // that are sent.
    EXPECT_EQ(visible<QLineEdit>(PartyPickerQuickAddDialog::kPhoneKey)->text(),
              QStringLiteral("0912"));
    visible<QPushButton>(PartyPickerQuickAddDialog::kSubmitKey)->click();
    ASSERT_TRUE(driveUntil([&] { return outcome->done; }));
    ASSERT_TRUE(outcome->party);
    EXPECT_EQ(outcome->party->name, QStringLiteral("رضا"));
    std::lock_guard lock(mutex);
    ASSERT_EQ(created.size(), 1u);
    // The whole body is compared, so an additional field would fail the test too.
    EXPECT_EQ(created[0], (Json{{"type", "customer"}, {"name", "رضا"}, {"phone", "0912"}}));
}

TEST_F(PartyPickerSheetTest, TheQuickAddChecksTheNameAndKeepsRefusalsInTheDialog)
{
    open(true);
    visible<QPushButton>(PartyPickerSheet::kQuickAddKey)->click();
    ASSERT_TRUE(
        driveUntil([&] { return visible(PartyPickerQuickAddDialog::kNameKey) != nullptr; }));
    auto* name = visible<QLineEdit>(PartyPickerQuickAddDialog::kNameKey);
    // Asks the dialog's window for its focus widget instead of calling hasFocus(), which would
    // also need the window to be active.
    EXPECT_EQ(name->window()->focusWidget(), name);
    auto* type = visible<QComboBox>(PartyPickerQuickAddDialog::kTypeKey);
    // A supplier picker offers only the two types that it would list afterwards; plain customer is
    // missing.
    ASSERT_EQ(type->count(), 2);
    EXPECT_EQ(type->itemText(0), QStringLiteral("تأمین‌کننده"));
    EXPECT_EQ(type->itemText(1), QStringLiteral("مشتری/تأمین‌کننده"));
    // A drop-down in the fields' look, its choices as tall as menu rows, not the style's bevelled
    // button over a list of its own small rows.
    EXPECT_TRUE(type->property("orvaneDropDown").toBool());
    EXPECT_GE(type->view()->sizeHintForRow(0), OrvaneDropDown::kRowHeight);

    auto nameError = [&] {
        auto* line = visible<QLabel>(PartyPickerQuickAddDialog::kNameErrorKey);
        return line ? line->text() : QString();
    };
    // Spaces count as no name, the same as an empty field.
    for (const QString& blank : {QString(), QStringLiteral("   ")}) {
        name->setText(blank);
        visible<QPushButton>(PartyPickerQuickAddDialog::kSubmitKey)->click();
        processEvents();
        EXPECT_EQ(nameError(), PartyPickerQuickAddDialog::kNameRequired);
    }
    // A single typed letter is enough to take the message away, before another submit.
    testing::typeText(name, QStringLiteral("ت"));
    EXPECT_EQ(nameError(), QString());

    // A refusal stays in the dialog with what was typed.
    name->setText(QStringLiteral("تکراری"));
    // The type chosen here is not set again after the refusal, so the "both" in the final body
    // shows that the dialog kept it.
    type->setCurrentIndex(1);
    visible<QPushButton>(PartyPickerQuickAddDialog::kSubmitKey)->click();
    ASSERT_TRUE(driveUntil([&] {
        auto* error = visible<QLabel>(PartyPickerQuickAddDialog::kErrorKey);
        return error && !error->text().isEmpty();
    }));
    EXPECT_EQ(visible<QLabel>(PartyPickerQuickAddDialog::kErrorKey)->text(),
              QStringLiteral("این نام قبلاً ثبت شده است."));
    // Submitting must be possible again after a refusal, since the next step uses the same button.
    EXPECT_TRUE(visible<QPushButton>(PartyPickerQuickAddDialog::kSubmitKey)->isEnabled());
    EXPECT_FALSE(outcome->done);
    {
        // The inner block releases the mutex before the next submit; holding it on would block
        // route() and the request would never be answered. The script accepts blank names, so an
        // empty list also shows that the two blank submits were not sent.
        std::lock_guard lock(mutex);
        EXPECT_TRUE(created.empty());
    }
    name->setText(QStringLiteral("پخش نور"));
    visible<QPushButton>(PartyPickerQuickAddDialog::kSubmitKey)->click();
    ASSERT_TRUE(driveUntil([&] { return outcome->done; }));
    std::lock_guard lock(mutex);
    ASSERT_EQ(created.size(), 1u);
    // The telephone was left blank, and the body then has no phone field at all instead of an
    // empty one.
    EXPECT_EQ(created[0], (Json{{"type", "both"}, {"name", "پخش نور"}}));
}

TEST_F(PartyPickerSheetTest, AFailedFurtherPageOffersARetryAndKeepsTheRows)
{
    open();
    // Set after open(), so page 1 is already shown and only the further page fails.
    fail("GET /api/parties page=2", TestResponse(500, R"({"message":"خطای سرور"})"));
    auto* bar = list()->verticalScrollBar();
    // Reaching the end of the list is what asks for the next page.
    bar->setValue(bar->maximum());
    ASSERT_TRUE(driveUntil([&] { return sheet()->controller().state().loadMoreFailed; }));
    processEvents();
    EXPECT_EQ(sheet()->shownIds(), range(1, 10));
    auto* footer = visible<PagedListFooter>(PartyPickerSheet::kFooterKey);
    EXPECT_EQ(footer->mode(), PagedListFooter::Mode::failed);

    // The failure stays scripted until it is lifted, so this has to come before the retry is
    // clicked.
    succeed("GET /api/parties page=2");
    visible<QPushButton>(PagedListFooter::kRetryObjectName)->click();
    ASSERT_TRUE(driveUntil([&] { return sheet()->shownIds().size() == 20; }));
    EXPECT_EQ(sheet()->shownIds(), range(1, 20));
    // One failed request and one retry: the picker neither repeats the page by itself nor asks
    // twice on the click.
    EXPECT_EQ(seen("GET /api/parties page=2"), 2);
}

TEST_F(PartyPickerSheetTest, AFailedFirstPageShowsTheErrorWithARetry)
{
    // Set before open(), because the first page is requested as soon as the picker appears.
    fail("GET /api/parties page=1", TestResponse(500, R"({"message":"فهرست خوانده نشد."})"));
    open();
    auto* error = visible<ErrorStateView>(QString());
    ASSERT_TRUE(error);
    // The text comes from the server's answer, not from a general message of the picker.
    EXPECT_EQ(error->message(), QStringLiteral("فهرست خوانده نشد."));
    succeed("GET /api/parties page=1");
    visible<QPushButton>(ErrorStateView::kRetryObjectName)->click();
    ASSERT_TRUE(driveUntil([&] { return sheet()->shownIds().size() == 10; }));
}

// The two widths sit on either side of the limit: 1024 is the first that gives a dialog, 1023 the
// last that gives a sheet.
TEST_F(PartyPickerSheetTest, WideWindowsOpenADialogNarrowOnesASheet)
{
    struct Case
    {
        int width;
        int topMargin;
    };
    for (const Case c : {Case{1024, 12}, Case{1023, 0}}) {
        SCOPED_TRACE(c.width);
        // A new outcome for each round, so that the end of the previous picker's task cannot mark
        // this one as done.
        outcome = std::make_shared<PickerOutcome>();
        open(false, c.width);
        // The header's top margin tells a dialog from a sheet.
        auto* header = static_cast<QBoxLayout*>(sheet()->layout())->itemAt(0)->layout();
        EXPECT_EQ(header->contentsMargins().top(), c.topMargin);
        // Clears away the first picker and its queued events before the next open() starts looking
        // for a sheet.
        window.reset();
        processEvents(5);
    }
}

} // namespace
} // namespace orvane
