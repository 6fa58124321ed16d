// The accounting screens against a scripted server of a business that shows rial: the journal's
// rows and its entry sheet, the ledger's postings and the report rows write amounts through the
// business's money formatter and days as yyyy/mm/dd in Latin digits, as every other list does;
// and every date picker of the area takes "today" from the program's clock.

#include "features/accounting/account_ledger_page.h"
#include "features/accounting/chart_of_accounts_page.h"
#include "features/accounting/financial_reports_page.h"
#include "features/accounting/fiscal_year_dialogs.h"
#include "features/accounting/fiscal_year_page.h"
#include "features/accounting/journal_entry_form_page.h"
#include "features/accounting/journal_entry_list_page.h"

#include "accounting/accounting_providers.h"
#include "accounting/journal_list_controller.h"
#include "formatting/currency_unit.h"
#include "formatting/formatting_providers.h"
#include "formatting/jalali_format.h"
#include "support/scripted_general_api.h"
#include "widgets/paged_list_view.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCalendarWidget>
#include <QLabel>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QVBoxLayout>

#include <functional>

namespace orvane {
namespace {

using testing::driveUntil;
using testing::processEvents;
using testing::TestRequest;
using testing::TestResponse;

// 5 January 2025, 16 Dey 1403.
constexpr const char* kDay = "2025-01-05";

// Mounts the accounting pages in a plain window over a scripted server, and compares the texts and
// calendars they show with values worked out from the server's fixed JSON. The fixture's
// constructor waits until the money formatter uses rial, so amounts are expected exactly as the
// JSON has them, with separators and the unit added. A test calls show() with a new page, then
// finds widgets with onPage() in the window or with inModal() in a sheet or dialog above it. Most
// loading runs through the event loop, so lookups are repeated until they succeed or time out.
Json line(qint64 accountId, const char* code, const char* name, qint64 debit, qint64 credit)
{
    return Json{{"account_id", accountId}, {"account_code", code}, {"account_name", name},
                {"debit", debit},          {"credit", credit},     {"description", nullptr}};
}

// A row of the income statement has one amount under "code" and "name", where a journal line has
// two sides and "account_code" and "account_name".
Json reportLine(qint64 accountId, const char* code, const char* name, qint64 amount)
{
    return Json{{"account_id", accountId}, {"code", code}, {"name", name}, {"amount", amount}};
}

// Looks once and does not wait, so callers repeat it with driveUntil until the modal is up.
// Dialogs are searched for among the top-level widgets because they are not looked for inside the
// test's window. Only the barrier has to be visible; the widget found is not checked for that.
template<typename W = QWidget> W* inModal(const QString& key)
{
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible() && top->objectName() == QStringLiteral("modal-barrier"))
            if (W* found = top->findChild<W*>(key))
                return found;
    return nullptr;
}

// Lets a test wait until the last modal has gone, so that the next inModal() cannot find a widget
// left from it.
bool modalOpen()
{
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible() && top->objectName() == QStringLiteral("modal-barrier"))
            return true;
    return false;
}

class AccountingScreensTest : public testing::ScriptedGeneralApi
{
protected:
    AccountingScreensTest()
    {
        // Set before any page is built, so that every page is laid out right to left from the
        // start.
        QGuiApplication::setLayoutDirection(Qt::RightToLeft);
        // The unit is read before any screen opens, as the program has it by then.
        unitHeld = container->listen(currencyUnitProvider, [](auto&&...) {});
        // EXPECT_TRUE is used because a constructor cannot hold the fatal ASSERT macros. The wait
        // ends when the "rial" of the invoicing settings has reached the formatter.
        EXPECT_TRUE(driveUntil(
            [&] { return container->read(moneyFormatterProvider).unit() == CurrencyUnit::rial; }));
    }

    ~AccountingScreensTest() override
    {
        // The page was built with a reference to the container, so it goes first, while the
        // container still exists. The events it queued are run before answering stops. That has to
        // happen here, since a virtual call from the base's destructor would no longer reach this
        // class's route().
        window.reset();
        processEvents(5);
        stopAnswering();
    }

    // Matches whole paths and answers GET only; anything else gets a 404, so a page that needs a
    // new path needs a new branch here. Single answers go through `ok`, which wraps them in
    // "data".
    TestResponse route(const TestRequest& request) override
    {
        const auto ok = [](Json data) { return TestResponse(200, Json{{"data", data}}.dump()); };
        if (request.method != "GET")
            return TestResponse(404);
        if (request.path == "/api/settings/invoicing")
            return ok({{"vat_rate_percent", 10}, {"currency_display_unit", "rial"}});
        if (request.path == "/api/journal-entries") {
            // A balanced entry: the first line debits 1,234,500, the second credits the same, and
            // the total equals each side. Both the list and the entry sheet are checked against
            // it.
            const Json entry{{"id", 7},
                             {"number", "J-7"},
                             {"date", kDay},
                             {"description", "اجاره"},
                             {"is_manual", true},
                             {"source", nullptr},
                             {"is_reversal", false},
                             {"total", 1'234'500},
                             {"lines", Json::array({line(11, "1-1", "هزینه اجاره", 1'234'500, 0),
                                                    line(12, "1-2", "صندوق", 0, 1'234'500)})}};
            // Written out without `ok` because a paged list also needs "meta" beside "data". Page
            // 1 of 1 tells the list that nothing follows.
            return TestResponse(200, Json{{"data", Json::array({entry})},
                                          {"meta", {{"current_page", 1}, {"last_page", 1}}}}
                                         .dump());
        }
        // The path holds account 5, so the ledger page must be opened with that id. A single
        // credit of 2,500 on an opening of 0 gives the balance of -2,500.
        if (request.path == "/api/accounts/5/ledger")
            return ok({{"account",
                        {{"id", 5},
                         {"parent_id", nullptr},
                         {"level", "detail"},
                         {"type", "asset"},
                         {"code", "1-2"},
                         {"name", "صندوق"},
                         {"normal_balance", "debit"},
                         {"is_postable", true},
                         {"is_active", true},
                         {"currency", "IRR"}}},
                       {"opening", 0},
                       {"rows", Json::array({{{"entry_id", 7},
                                              {"date", kDay},
                                              {"number", "J-7"},
                                              {"description", nullptr},
                                              {"debit", 0},
                                              {"credit", 2'500},
                                              {"balance", -2'500}}})},
                       {"closing", -2'500}});
        // This row has a zero credit, which the report is expected to write out as 0.
        if (request.path == "/api/reports/trial-balance")
            return ok({{"fiscal_year", {{"label", "1403"}}},
                       {"rows", Json::array({{{"account_id", 11},
                                              {"code", "1-1"},
                                              {"name", "هزینه اجاره"},
                                              {"debit", 1'234'500},
                                              {"credit", 0}}})},
                       {"total_debit", 1'234'500},
                       {"total_credit", 1'234'500}});
        if (request.path == "/api/reports/income-statement")
            return ok({{"fiscal_year", {{"label", "1403"}}},
                       {"revenues", Json::array({reportLine(40, "4-1", "فروش", 500'000)})},
                       {"expenses", Json::array()},
                       {"total_revenue", 500'000},
                       {"total_expense", 0},
                       {"net_income", 500'000}});
        // An empty chart of accounts, with nothing seeded yet.
        if (request.path == "/api/accounts")
            return ok(Json::array());
        if (request.path == "/api/accounts/bootstrap-options")
            return ok({{"categories", Json::array()}, {"already_seeded", false}});
        // The year runs from 1 Farvardin to 29 Esfand 1398 and so contains the day that the date
        // picker test sets on the clock. The current year is answered as this object, the list of
        // years as an array holding it.
        const Json year{{"id", 3},
                        {"label", "1398"},
                        {"start_date", "2019-03-21"},
                        {"end_date", "2020-03-19"},
                        {"status", "open"},
                        {"closed_at", nullptr}};
        if (request.path == "/api/fiscal-years/current")
            return ok(year);
        if (request.path == "/api/fiscal-years")
            return ok(Json::array({year}));
        return TestResponse(404);
    }

    // Adding the page to the window hands its ownership to Qt, so callers pass a bare `new`.
    // Showing another page replaces the window and deletes the earlier page with it.
    template<typename Page> Page* show(Page* page)
    {
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        page->setParent(window.get());
        layout->addWidget(page);
        window->resize(1000, 800);
        window->show();
        processEvents();
        return page;
    }

    // Waits until a widget with this name is visible, passing over those on a tab that is not in
    // front. On a timeout it returns null, so callers check the result before using it.
    template<typename W = QWidget> W* onPage(const QString& key)
    {
        W* found = nullptr;
        driveUntil([&] {
            for (W* widget : window->findChildren<W*>(key))
                if (widget->isVisible())
                    return (found = widget) != nullptr;
            return false;
        });
        return found;
    }

    std::unique_ptr<QWidget> window;
    // A member of this class, so it is released before the base class and the container inherited
    // from it.
    Subscription unitHeld;
};

TEST_F(AccountingScreensTest, TheJournalsRowsAndItsSheetWriteAmountsAndDaysAsEveryListDoes)
{
    auto* page = show(new JournalEntryListPage(*container));
    auto* list = onPage<PagedListView>(JournalEntryListPage::kListKey);
    ASSERT_NE(list, nullptr);
    // The table of entries is empty until the server's answer is in, so the row is waited for
    // before its index is taken.
    ASSERT_TRUE(driveUntil([&] { return list->model()->rowCount() == 1; }));
    const QModelIndex row = list->model()->index(0, 0);
    EXPECT_EQ(row.data(JournalEntryListPage::kTotalRole).toString(),
              QStringLiteral("1,234,500 ریال"));
    // 2025-01-05 becomes 1403/10/16, Dey being the tenth month. Only the start is compared, up to
    // the word before the entry's number.
    EXPECT_TRUE(row.data(JournalEntryListPage::kSubtitleRole)
                    .toString()
                    .startsWith(QStringLiteral("1403/10/16  ·  شماره ")))
        << row.data(JournalEntryListPage::kSubtitleRole).toString().toStdString();

    // The argument is the row in the list, not the entry's id, which is 7.
    page->openEntry(0);
    QLabel* debit = nullptr;
    ASSERT_TRUE(driveUntil([&] {
        return (debit = inModal<QLabel>(QStringLiteral("journal-sheet-line-0-amount"))) != nullptr;
    }));
    // Each line shows the side that has an amount: the first is a debit and the second a credit,
    // and neither mentions its zero side.
    EXPECT_EQ(debit->text(), QStringLiteral("بدهکار 1,234,500 ریال"));
    EXPECT_EQ(inModal<QLabel>(QStringLiteral("journal-sheet-line-1-amount"))->text(),
              QStringLiteral("بستانکار 1,234,500 ریال"));
    // The line with the day is found by its text among all the sheet's labels. Its second half
    // comes from the entry being marked as manual.
    QStringList texts;
    for (auto* label : inModal(QStringLiteral("journal-entry-sheet"))->findChildren<QLabel*>())
        texts << label->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("1403/10/16  ·  سند دستی")))
        << texts.join(u'|').toStdString();
}

TEST_F(AccountingScreensTest, TheLedgersPostingsWriteAmountsAndDaysAsEveryListDoes)
{
    show(new AccountLedgerPage(*container, 5));
    auto* rows = onPage<QTableWidget>(AccountLedgerPage::kRowsKey);
    ASSERT_NE(rows, nullptr);
    // Nothing more is waited for here, so the table must already be filled when it becomes
    // visible.
    ASSERT_EQ(rows->rowCount(), 1);
    EXPECT_EQ(rows->item(0, 0)->text(), QStringLiteral("1403/10/16"));
    // The posting is written as a side with an unsigned amount, while the balance in the next
    // column keeps its minus sign.
    EXPECT_EQ(rows->item(0, 3)->text(), QStringLiteral("بستانکار 2,500 ریال"));
    EXPECT_EQ(rows->item(0, 4)->text(), QStringLiteral("-2,500 ریال"));
}

TEST_F(AccountingScreensTest, TheReportRowsWriteTheirAmountsInTheBusinesssUnit)
{
    auto* page = show(new FinancialReportsPage(*container, 0));
    auto* trial = onPage<QTableWidget>(FinancialReportsPage::kTrialRowsKey);
    ASSERT_NE(trial, nullptr);
    ASSERT_EQ(trial->rowCount(), 1);
    ASSERT_EQ(trial->columnCount(), 2) << "both sides are one text";
    // The debit and the credit share one cell, and the zero side is written too, unlike on a line
    // of the entry sheet.
    EXPECT_EQ(trial->item(0, 1)->text(),
              QStringLiteral("بدهکار 1,234,500 ریال  ·  بستانکار 0 ریال"));

    // The income statement's table counts as found only when it is visible, so its tab has to be
    // brought to the front first.
    page->findChild<QTabWidget*>(FinancialReportsPage::kTabsKey)->setCurrentIndex(1);
    auto* revenues = onPage<QTableWidget>(QStringLiteral("income-revenues"));
    ASSERT_NE(revenues, nullptr);
    EXPECT_EQ(revenues->item(0, 1)->text(), QStringLiteral("500,000 ریال"));
}

TEST_F(AccountingScreensTest, EveryDatePickerTakesTodayFromTheProgramsClock)
{
    // A day far from the machine's own: 15 June 2019 is 25 Khordad 1398.
    clock.setNow(QDateTime(QDate(2019, 6, 15), QTime(10, 0)));
    // The same day as the clock's. The journal entry and the ledger open their pickers on it,
    // while the two fiscal-year pickers open on 1 Farvardin 1398.
    const QDate today(2019, 6, 15);
    const struct
    {
        const char* name;
        // A function rather than a page, so each page is built in its own turn, after the clock
        // has been set.
        std::function<QWidget*(ProviderContainer&)> make;
        QStringList presses; // in order, the last one opens the picker
        // With today in 1398, the chart's picker begins in 1397, the journal's in 1395, the
        // ledger's in 1388 and the fiscal year's in 1396. A picker that used the machine's date
        // would give other years.
        QDate first;
        // For the fiscal year this is the start date that the server gives, 2019-03-21, which is
        // 1398/1/1.
        QDate initial;
        // Two of the ranges end on the first day of a year and two on 29 Esfand, so the last day
        // is part of what is checked.
        QDate last;
    } cases[] = {
        {"the empty chart's fiscal-year start",
         [](ProviderContainer& c) { return new EmptyChartSetup(c, [] {}); },
         {EmptyChartSetup::kYearToggleKey, EmptyChartSetup::kYearFieldKey},
         fromJalali(1397, 1, 1),
         fromJalali(1398, 1, 1),
         fromJalali(1399, 12, 29)},
        {"the journal entry's day",
         [](ProviderContainer& c) { return new JournalEntryFormPage(c); },
         {JournalEntryFormPage::kDateKey},
         fromJalali(1395, 1, 1),
         today,
         fromJalali(1399, 1, 1)},
        {"the ledger's start",
         [](ProviderContainer& c) { return new AccountLedgerPage(c, 5); },
         {AccountLedgerPage::kFromKey},
         fromJalali(1388, 1, 1),
         today,
         fromJalali(1400, 1, 1)},
        {"the fiscal year's start",
         [](ProviderContainer& c) { return new FiscalYearPage(c); },
         {FiscalYearPage::kEditKey, FiscalYearEditSheet::kStartKey},
         fromJalali(1396, 1, 1),
         QDate(2019, 3, 21),
         fromJalali(1400, 12, 29)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        show(c.make(*container));
        for (const QString& key : c.presses) {
            QAbstractButton* button = nullptr;
            ASSERT_TRUE(driveUntil([&] {
                // A modal is searched before the page, since a press may open a sheet that holds
                // the next button: the fiscal year's edit button opens the sheet with its start
                // date. On the page only visible, enabled buttons count, so one that waits for
                // data is not pressed too early.
                button = inModal<QAbstractButton>(key);
                if (!button)
                    for (auto* found : window->findChildren<QAbstractButton*>(key))
                        if (found->isVisible() && found->isEnabled())
                            button = found;
                return button != nullptr;
            })) << key.toStdString();
            QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
            processEvents(3);
        }
        QCalendarWidget* calendar = nullptr;
        ASSERT_TRUE(driveUntil([&] {
            return (calendar = inModal<QCalendarWidget>(QStringLiteral("orvane-date-picker"))) !=
                   nullptr;
        }));
        EXPECT_EQ(calendar->minimumDate(), c.first);
        EXPECT_EQ(calendar->selectedDate(), c.initial);
        EXPECT_EQ(calendar->maximumDate(), c.last);
        // Each case has to start with no modal open. Otherwise the search for the next calendar
        // could find this one, and its dates would be compared with the wrong case.
        window.reset();
        ASSERT_TRUE(driveUntil([] { return !modalOpen(); }));
    }
}

} // namespace
} // namespace orvane
