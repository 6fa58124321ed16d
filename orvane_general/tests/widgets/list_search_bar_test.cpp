/*
 * Types and clicks into a real search bar while a fake clock stands in for time, so the pause
 * before a query is reported can be checked to the millisecond. The bar answers through two
 * callbacks, which the fixture appends to its lists of queries and date ranges; the tests compare
 * those lists with what the widgets show. A date range is optional and has to be given to the bar
 * before its date row exists. Tests that need another starting state replace the fixture's bar
 * with a new one.
 */
#include "widgets/list_search_bar.h"

#include "platform/testing/sync_await.h"
#include "widgets/date_range_filter.h"

#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <QApplication>
#include <QScopeGuard>
#include <functional>

#include <memory>

namespace orvane {
namespace {

using namespace std::chrono_literals;
using testing::processEvents;

class ListSearchBarTest : public ::testing::Test
{
protected:
    // The callback captures the fixture, so a bar must not outlive it. The bar is shown at once
    // because isVisible() on a child is false while its window is hidden.
    std::unique_ptr<ListSearchBar> makeBar(const QString& initial = {})
    {
        auto made =
            std::make_unique<ListSearchBar>(clock, QStringLiteral("جستجوی فاکتور"), initial,
                                            [this](const QString& query) { queries << query; });
        made->show();
        return made;
    }
    // The children are looked up on each call, so these helpers follow `bar` when a test replaces
    // it. A child that does not exist comes back as null.
    QLineEdit* field() const { return bar->findChild<QLineEdit*>(ListSearchBar::kFieldObjectName); }
    QToolButton* toggle() const
    {
        return bar->findChild<QToolButton*>(ListSearchBar::kDateToggleObjectName);
    }
    QWidget* dateRow() const { return bar->findChild<QWidget*>(ListSearchBar::kDateRowObjectName); }
    // Both ends of a reported range are kept as one pair, so a test can tell one report of two
    // ends from two reports.
    void withDates(std::optional<QDate> from, std::optional<QDate> to)
    {
        bar->setDateRange(
            from, to, QStringLiteral("از تاریخ"), QStringLiteral("تا تاریخ"),
            [this](std::optional<QDate> f, std::optional<QDate> t) { ranges.emplace_back(f, t); });
    }

    FakeClock clock;
    QStringList queries;
    std::vector<std::pair<std::optional<QDate>, std::optional<QDate>>> ranges;
    // Declared last: its initialiser runs makeBar(), which needs the clock, and as members are
    // destroyed in reverse order the bar goes before the clock and the lists its callbacks write
    // to.
    std::unique_ptr<ListSearchBar> bar = makeBar();
};

TEST_F(ListSearchBarTest, ReportsOnce400msAfterTheLastKeyWithEverythingTyped)
{
    // The key at 200 ms starts the pause again: nothing is reported at 599 ms, and "abc" arrives
    // at 600 ms, not "ab" at 400 ms.
    QTest::keyClicks(field(), QStringLiteral("ab"));
    clock.advance(200ms);
    QTest::keyClicks(field(), QStringLiteral("c"));
    clock.advance(399ms);
    EXPECT_TRUE(queries.isEmpty());
    clock.advance(1ms);
    EXPECT_EQ(queries, QStringList{QStringLiteral("abc")});
    clock.advance(5s);
    EXPECT_EQ(queries.size(), 1);
}

TEST_F(ListSearchBarTest, SendsTheQueryWithoutSurroundingBlanks)
{
    struct Case
    {
        QString typed;
        QString sent;
    };
    // Blanks around the text are cut and the one between the two words stays. A text of blanks
    // alone is still reported, as an empty query.
    for (const Case& c : {Case{QStringLiteral("   "), QString()},
                          Case{QStringLiteral("  علی رضا "), QStringLiteral("علی رضا")}}) {
        queries.clear();
        field()->clear();
        // Clearing the field may itself start a report. Letting it run out and emptying the list
        // again leaves just the report of the text inserted next.
        clock.advance(1s);
        queries.clear();
        // Persian letters do not go through QTest's key table; pasting them is a change as well.
        field()->insert(c.typed);
        clock.advance(ListSearchBar::kDebounce);
        EXPECT_EQ(queries, QStringList{c.sent}) << c.typed.toStdString();
    }
}

TEST_F(ListSearchBarTest, ClosingTheBarDropsAPendingQuery)
{
    QTest::keyClicks(field(), QStringLiteral("ab"));
    bar.reset();
    clock.advance(1s);
    EXPECT_TRUE(queries.isEmpty());
    // The pending timer is gone with the bar, not merely silent when it fires.
    EXPECT_EQ(clock.pendingTimers(), 0);
}

TEST_F(ListSearchBarTest, StartsWithTheInitialQueryWithoutReportingIt)
{
    bar = makeBar(QStringLiteral("قبلی"));
    EXPECT_EQ(field()->text(), QStringLiteral("قبلی"));
    // Puts the cursor at the end with nothing selected, so the "2" typed below is added to the
    // initial query instead of replacing it.
    field()->end(false);
    clock.advance(1s);
    EXPECT_TRUE(queries.isEmpty());
    // The search action does not wait for the pause.
    QTest::keyClicks(field(), QStringLiteral("2"));
    QTest::keyClick(field(), Qt::Key_Return);
    EXPECT_EQ(queries, QStringList{QStringLiteral("قبلی2")});
    // Return also has to drop the pause that typing started, or the same query would be reported a
    // second time here.
    clock.advance(1s);
    EXPECT_EQ(queries.size(), 1);
}

TEST_F(ListSearchBarTest, TheKeyboardClearsAQueryBeforeEscLeavesThePage)
{
    // The page's way back, as the router has it: Esc anywhere in the window.
    QWidget page;
    auto* column = new QVBoxLayout(&page);
    bar = makeBar();
    // With the date toggle beside the field and its button.
    withDates(std::nullopt, std::nullopt);
    column->addWidget(bar.get());
    // The fixture owns the bar: the page gives it back before it goes.
    const auto giveBack = qScopeGuard([this] { bar->setParent(nullptr); });
    int leftPage = 0;
    auto* back = new QShortcut(QKeySequence(Qt::Key_Escape), &page);
    back->setContext(Qt::WindowShortcut);
    QObject::connect(back, &QShortcut::activated, &page, [&leftPage] { ++leftPage; });
    page.show();
    page.activateWindow();
    // Keyboard focus and a window shortcut work only in the active window, so the checks below
    // mean nothing without it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
    auto* clear = bar->findChild<QToolButton*>(ListSearchBar::kClearObjectName);
    ASSERT_NE(clear, nullptr);

    struct Case
    {
        const char* name;
        std::function<void()> clearIt;
    };
    for (const Case& c : {Case{"Esc", [this] { QTest::keyClick(field(), Qt::Key_Escape); }},
                          Case{"Tab to the button, Space", [this, clear] {
                                   QTest::keyClick(field(), Qt::Key_Tab);
                                   // A failed assertion leaves only this lambda; the checks after
                                   // clearIt() still run.
                                   ASSERT_EQ(QApplication::focusWidget(), clear)
                                       << "a Tab stop after the field";
                                   QTest::keyClick(clear, Qt::Key_Space);
                               }}}) {
        SCOPED_TRACE(c.name);
        field()->setFocus(Qt::TabFocusReason);
        EXPECT_FALSE(clear->isVisible()) << "nothing to clear";
        QTest::keyClicks(field(), QStringLiteral("ali"));
        // Lets the report of "ali" go out before the list is emptied, so the one query expected at
        // the end of the round comes from clearing.
        clock.advance(ListSearchBar::kDebounce);
        EXPECT_TRUE(clear->isVisible());
        queries.clear();

        c.clearIt();
        EXPECT_TRUE(field()->text().isEmpty());
        EXPECT_EQ(QApplication::focusWidget(), field()) << "typing goes on in the field";
        EXPECT_FALSE(clear->isVisible());
        EXPECT_EQ(leftPage, 0) << "the page stays while there was a query to clear";
        clock.advance(ListSearchBar::kDebounce);
        EXPECT_EQ(queries, QStringList{QString()});
    }

    // With nothing to clear, Esc is the page's again.
    QTest::keyClick(field(), Qt::Key_Escape);
    EXPECT_EQ(leftPage, 1);
}

TEST_F(ListSearchBarTest, WithoutADateRangeThereIsNoToggle)
{
    // The toggle exists but is hidden, while the row has not been created at all.
    EXPECT_FALSE(toggle()->isVisible());
    EXPECT_EQ(dateRow(), nullptr);
}

TEST_F(ListSearchBarTest, TheToggleOpensAndClosesTheRowUnlessADateIsSet)
{
    struct Case
    {
        const char* name;
        std::optional<QDate> from;
        std::optional<QDate> to;
        std::vector<bool> shownAfterEachPress; // starting with before any press
    };
    const QDate day(2025, 3, 21);
    // Without dates three presses open, close and open the row. With either end set the row is
    // open before the first press and pressing does not close it.
    for (const Case& c : {Case{"noDates", std::nullopt, std::nullopt, {false, true, false, true}},
                          Case{"fromSet", day, std::nullopt, {true, true, true}},
                          Case{"toSet", std::nullopt, day, {true, true}}}) {
        SCOPED_TRACE(c.name);
        bar = makeBar();
        withDates(c.from, c.to);
        ASSERT_TRUE(toggle()->isVisible());
        EXPECT_EQ(toggle()->toolTip(), QStringLiteral("فیلتر تاریخ"));
        for (std::size_t press = 0; press < c.shownAfterEachPress.size(); ++press) {
            if (press > 0)
                QTest::mouseClick(toggle(), Qt::LeftButton);
            const bool shown = c.shownAfterEachPress[press];
            EXPECT_EQ(dateRow()->isVisible(), shown) << "after press " << press;
            // The button's checked state has to follow the row, also when a press leaves the row
            // open because a date is set.
            EXPECT_EQ(toggle()->isChecked(), shown) << "after press " << press;
        }
    }
}

TEST_F(ListSearchBarTest, ClearingTheDatesLetsTheRowCloseAgain)
{
    withDates(QDate(2025, 3, 21), std::nullopt);
    auto* filter = bar->dateFilter();
    ASSERT_NE(filter, nullptr);
    EXPECT_EQ(filter->from(), QDate(2025, 3, 21));
    // The screen resets its range: the row stays only while opened by the user.
    bar->setRange(std::nullopt, std::nullopt);
    EXPECT_FALSE(dateRow()->isVisible());
    EXPECT_FALSE(filter->from().has_value());
    EXPECT_TRUE(ranges.empty()) << "a range given by the screen is not echoed back";
}

TEST_F(ListSearchBarTest, ClearingInTheRowReachesTheScreen)
{
    withDates(QDate(2025, 1, 1), QDate(2025, 2, 1));
    auto* clear = dateRow()->findChild<QPushButton*>(QStringLiteral("date-range-clear"));
    ASSERT_NE(clear, nullptr);
    QTest::mouseClick(clear, Qt::LeftButton);
    // Clearing both ends is one report, not one for each end.
    ASSERT_EQ(ranges.size(), 1u);
    EXPECT_EQ(ranges[0].first, std::nullopt);
    EXPECT_EQ(ranges[0].second, std::nullopt);
    // The row was there for the dates, not opened by the user: it goes with them.
    EXPECT_FALSE(dateRow()->isVisible());
}

} // namespace
} // namespace orvane
