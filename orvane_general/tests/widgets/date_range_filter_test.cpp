// The date range filter's rules, its buttons, and the Jalali picker it opens.

#include "formatting/jalali_format.h"
#include "platform/testing/sync_await.h"
#include "widgets/date_range_filter.h"
#include "widgets/orvane_date_picker.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace orvane {
namespace {

using testing::driveUntil;
using testing::processEvents;
using testing::syncAwait;

// All three days fall in Jalali 1403 and rise in this order, so a pair of them makes a range that
// is in order or out of order simply by which end each is given to.
const QDate kApril24{2024, 4, 24}; // 1403/02/05
const QDate kOct1{2024, 10, 1};    // 1403/07/10
const QDate kOct10{2024, 10, 10};  // 1403/07/19

// --- pure rules ---------------------------------------------------------------------------

struct LabelCase
{
    // Chooses the prefix once a date is set. Without a date it must make no difference, which is
    // why both placeholder rows expect the same text.
    DateRangeEnd end;
    std::optional<QDate> date;
    QString expected;
};

TEST(DateRangeRules, buttonTextsArePlaceholderOrPrefixAndJalaliDateInLatinDigits)
{
    const QString placeholder = QStringLiteral("از تاریخ");
    // The last two rows sit on the edges of a leap year: 2024-03-20 is its first day, and
    // 2025-03-20 is day 30 of month 12, a day that a common year lacks. A conversion that slipped
    // by one day would show another year, 1402/12/29 or 1404/01/01.
    const std::vector<LabelCase> cases{
        {DateRangeEnd::from, std::nullopt, placeholder},
        {DateRangeEnd::to, std::nullopt, placeholder},
        {DateRangeEnd::from, kApril24, QStringLiteral("از 1403/02/05")},
        {DateRangeEnd::to, QDate(2024, 3, 20), QStringLiteral("تا 1403/01/01")},
        {DateRangeEnd::to, QDate(2025, 3, 20), QStringLiteral("تا 1403/12/30")},
    };
    for (const LabelCase& c : cases) {
        // The message tests the optional before reading it, because the placeholder rows hold no
        // date to print.
        EXPECT_EQ(dateRangeButtonText(c.end, placeholder, c.date), c.expected)
            << (c.date ? c.date->toString(Qt::ISODate).toStdString() : "none");
    }
}

struct BoundsCase
{
    QDate today;
    QDate first;
    QDate last;
};

TEST(DateRangeRules, thePickerAllowsTenJalaliYearsBackToTheLastEsfand29TwoYearsAhead)
{
    // The bounds hang on the Jalali year of today and on nothing finer: 1403 - 10 gives 1393 and
    // 1403 + 2 gives 1405. The last two rows are one day apart, yet land on different years.
    const std::vector<BoundsCase> cases{
        // 1403/07/10: 1393/01/01 .. 1405/12/29
        {kOct1, QDate(2014, 3, 21), QDate(2027, 3, 20)},
        // The last day of 1403 (a leap year) still counts as 1403.
        {QDate(2025, 3, 20), QDate(2014, 3, 21), QDate(2027, 3, 20)},
        // 1404/01/01 moves both bounds by a year: 1394/01/01 .. 1406/12/29.
        {QDate(2025, 3, 21), QDate(2015, 3, 21), QDate(2028, 3, 19)},
    };
    for (const BoundsCase& c : cases) {
        const DatePickerBounds bounds = datePickerBounds(c.today);
        EXPECT_EQ(bounds.first, c.first) << c.today.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(bounds.last, c.last) << c.today.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(toJalali(bounds.first).month, 1);
        EXPECT_EQ(toJalali(bounds.first).day, 1);
        // The extra parentheses keep the commas inside the braces from being read as separators
        // between macro arguments.
        EXPECT_EQ(toJalali(bounds.last), (JalaliDate{toJalali(c.today).year + 2, 12, 29}));
    }
}

struct PickCase
{
    const char* name;
    // The range before the pick. An empty pair of braces for an end means that end is not set.
    DateRange before;
    DateRangeEnd end;
    QDate picked;
    DateRange after;
};

TEST(DateRangeRules, aPickDropsTheOtherEndOnlyWhenTheTwoWouldBeOutOfOrder)
{
    // In the first row the range ends on 10-01 and the new start is 10-10, so keeping both would
    // run backwards and the end is dropped. Equal days count as in order and give a range of one
    // day. The end just picked is kept in every row; only the opposite one can be lost.
    const std::vector<PickCase> cases{
        {"from after to clears to",
         {std::nullopt, kOct1},
         DateRangeEnd::from,
         kOct10,
         {kOct10, {}}},
        {"from equal to keeps both", {{}, kOct1}, DateRangeEnd::from, kOct1, {kOct1, kOct1}},
        {"from before to keeps to", {kOct10, kOct10}, DateRangeEnd::from, kOct1, {kOct1, kOct10}},
        {"from without to", {}, DateRangeEnd::from, kOct1, {kOct1, {}}},
        {"to before from clears from", {kOct10, {}}, DateRangeEnd::to, kOct1, {{}, kOct1}},
        {"to equal from keeps both", {kOct10, {}}, DateRangeEnd::to, kOct10, {kOct10, kOct10}},
        {"to after from keeps from", {kOct1, kOct1}, DateRangeEnd::to, kOct10, {kOct1, kOct10}},
        {"to without from", {}, DateRangeEnd::to, kApril24, {{}, kApril24}},
    };
    for (const PickCase& c : cases)
        EXPECT_EQ(rangeAfterPick(c.before, c.end, c.picked), c.after) << c.name;
}

// --- widgets ------------------------------------------------------------------------------

// A shown right-to-left window for the filter, so the picker has a window to open over.
class DateWidgetTest : public ::testing::Test
{
protected:
    // Runs before the body of any derived fixture, so the window is already on screen when a
    // filter is added to it. The exposure check is an EXPECT because an ASSERT contains a return
    // statement, which a constructor can't compile.
    DateWidgetTest()
    {
        window->setLayoutDirection(Qt::RightToLeft);
        window->resize(600, 640);
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    // The calendar of the picker open now, if any.
    static QCalendarWidget* picker()
    {
        // Searches all top-level widgets because the picker lives in a dialog of its own. The
        // visibility test matters after closing: a hidden dialog stays in this list until it is
        // deleted, and without the test the tests that wait for a null picker would wait for the
        // deletion instead.
        for (QWidget* top : QApplication::topLevelWidgets()) {
            auto* overlay = qobject_cast<QDialog*>(top);
            if (overlay && overlay->isVisible() && overlay->objectName() == "modal-barrier")
                if (auto* picker = overlay->findChild<QCalendarWidget*>("orvane-date-picker"))
                    return picker;
        }
        return nullptr;
    }

    // Clicks the cell of `day` in the open picker, as a user would.
    static void clickDay(QDate day)
    {
        // An ASSERT that fails in here leaves only this helper; the calling test carries on to its
        // own checks.
        QCalendarWidget* calendar = picker();
        ASSERT_NE(calendar, nullptr);
        // The page is given in the calendar's own system, so the day is split into Jalali parts
        // first: 2024-04-24 turns to year 1403, month 2.
        calendar->setCurrentPage(day.year(jalaliCalendar()), day.month(jalaliCalendar()));
        // Moving the selection does not answer; only the click on the cell does.
        calendar->setSelectedDate(day);
        // Gives the view a chance to lay out the new page before the cell is measured. The check
        // after it shows that the picker is still open, so a later answer can only come from the
        // click.
        processEvents();
        ASSERT_NE(picker(), nullptr);
        auto* view = calendar->findChild<QTableView*>();
        // Selecting the day made its cell the view's current index, which saves working out row
        // and column. visualRect() is in viewport coordinates, so the click has to go to the
        // viewport and not to the view.
        const QRect cell = view->visualRect(view->currentIndex());
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
    }

    static void clickCancel()
    {
        QCalendarWidget* calendar = picker();
        ASSERT_NE(calendar, nullptr);
        // The button stands beside the calendar and not inside it, so the search starts from the
        // calendar's parent.
        auto* cancel = calendar->parentWidget()->findChild<QPushButton*>(
            QStringLiteral("orvane-date-picker-cancel"));
        ASSERT_NE(cancel, nullptr);
        EXPECT_EQ(cancel->text(), QStringLiteral("انصراف"));
        QTest::mouseClick(cancel, Qt::LeftButton);
    }

    // Owns everything the tests place in it: child widgets are deleted with the window, and a
    // child deleted earlier takes itself off the window's list.
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
};

TEST_F(DateWidgetTest, thePickerIsAJalaliMonthWithinItsBoundsOpenOnTheInitialDay)
{
    // The picker is up as soon as the call returns, so it can be looked for before the task is
    // awaited.
    auto task = showOrvaneDatePicker(window.get(), QDate(2014, 3, 21), kOct1, QDate(2027, 3, 20));
    QCalendarWidget* calendar = picker();
    ASSERT_NE(calendar, nullptr);
    EXPECT_EQ(calendar->calendar().name(), jalaliCalendar().name());
    EXPECT_EQ(calendar->minimumDate(), QDate(2014, 3, 21));
    EXPECT_EQ(calendar->maximumDate(), QDate(2027, 3, 20));
    EXPECT_EQ(calendar->selectedDate(), kOct1);
    EXPECT_EQ(calendar->yearShown(), 1403);
    EXPECT_EQ(calendar->monthShown(), 7);
    EXPECT_EQ(calendar->height(), 340);
    EXPECT_EQ(calendar->layoutDirection(), Qt::RightToLeft);
    EXPECT_LE(calendar->window()->findChild<QWidget*>("modal-dialog")->width(), 360);
    // Cancel is pressed before the wait, since nothing else in the test would bring the task to
    // its end. The answer is then no date at all, not the initial day.
    clickCancel();
    EXPECT_EQ(syncAwait(std::move(task)), std::nullopt);
}

TEST_F(DateWidgetTest, thePickerAnswersTheClickedDayAtOnce)
{
    auto task = showOrvaneDatePicker(window.get(), QDate(2014, 3, 21), kOct1, QDate(2027, 3, 20));
    clickDay(kApril24);
    EXPECT_EQ(syncAwait(std::move(task)), kApril24);
    // The answer may arrive before the dialog has gone, so its closing is waited for and not
    // checked at once.
    EXPECT_TRUE(driveUntil([] { return picker() == nullptr; }));
}

TEST_F(DateWidgetTest, thePickerOpensWithinItsBoundsWhenTheInitialDayLiesOutside)
{
    // The arguments are first day, initial day, last day. The initial 2030-01-01 lies past the
    // last day, 2024-10-01, so the picker starts on that last day.
    auto task = showOrvaneDatePicker(window.get(), kApril24, QDate(2030, 1, 1), kOct1);
    ASSERT_NE(picker(), nullptr);
    EXPECT_EQ(picker()->selectedDate(), kOct1);
    clickCancel();
    EXPECT_EQ(syncAwait(std::move(task)), std::nullopt);
}

class DateRangeFilterTest : public DateWidgetTest
{
protected:
    // Today is a fixed function result, which keeps the picker's bounds and start day independent
    // of the clock. The filter needs its own show() because a child added to a window already on
    // screen stays hidden, and then isVisible() would be false for its buttons too.
    DateRangeFilterTest()
    {
        filter = new DateRangeFilter(
            QStringLiteral("از تاریخ"), QStringLiteral("تا تاریخ"), [] { return kOct10; },
            window.get());
        filter->resize(560, 120);
        filter->show();
        processEvents();
    }

    QPushButton* button(const char* name) const
    {
        return filter->findChild<QPushButton*>(QString::fromLatin1(name));
    }
    // Belongs to the window, so the fixture doesn't delete it and a test may do so early.
    DateRangeFilter* filter;
};

TEST_F(DateRangeFilterTest, showsPlaceholdersOrDatesAndTheClearButtonWhileEitherIsSet)
{
    struct Case
    {
        std::optional<QDate> from;
        std::optional<QDate> to;
        QString fromText;
        QString toText;
        bool clearShown;
    };
    // The rows run on one filter, so each also tests the change from the row before. Going from
    // the second to the third, the from date must be taken away again while the to date appears.
    const std::vector<Case> cases{
        {{}, {}, QStringLiteral("از تاریخ"), QStringLiteral("تا تاریخ"), false},
        {kApril24, {}, QStringLiteral("از 1403/02/05"), QStringLiteral("تا تاریخ"), true},
        {{}, kOct1, QStringLiteral("از تاریخ"), QStringLiteral("تا 1403/07/10"), true},
        {kApril24, kOct1, QStringLiteral("از 1403/02/05"), QStringLiteral("تا 1403/07/10"), true},
    };
    QSignalSpy changed(filter, &DateRangeFilter::rangeChanged);
    for (const Case& c : cases) {
        filter->setRange(c.from, c.to);
        EXPECT_EQ(filter->from(), c.from);
        EXPECT_EQ(filter->to(), c.to);
        EXPECT_EQ(button("date-range-from")->text(), c.fromText);
        EXPECT_EQ(button("date-range-to")->text(), c.toText);
        EXPECT_EQ(button("date-range-clear")->isVisible(), c.clearShown) << c.toText.toStdString();
        EXPECT_FALSE(button("date-range-from")->icon().isNull());
    }
    EXPECT_EQ(button("date-range-clear")->text(), QStringLiteral("حذف فیلتر"));
    EXPECT_EQ(changed.count(), 0) << "setRange never calls back";
}

TEST_F(DateRangeFilterTest, clearingOnlyAToDateCallsBackOnceWithTwoNones)
{
    QSignalSpy changed(filter, &DateRangeFilter::rangeChanged);
    // One end alone is enough to bring up the clear button.
    filter->setRange(std::nullopt, kOct1);
    ASSERT_TRUE(button("date-range-clear")->isVisible());
    QTest::mouseClick(button("date-range-clear"), Qt::LeftButton);
    processEvents();
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][0].value<std::optional<QDate>>(), std::nullopt);
    EXPECT_EQ(changed[0][1].value<std::optional<QDate>>(), std::nullopt);
    // The filter has updated itself by now: nobody called setRange() after the click, yet the
    // button is gone and the placeholder is back.
    EXPECT_FALSE(button("date-range-clear")->isVisible());
    EXPECT_EQ(button("date-range-to")->text(), QStringLiteral("تا تاریخ"));
}

// Traces one pick from click to signal: the range is none..10-01, the pick of 10-10 as start puts
// the end before it, and the result is 10-10..none. Both changes travel in a single signal.
TEST_F(DateRangeFilterTest, pickingAFromDateAfterTheToDateClearsTheToDate)
{
    QSignalSpy changed(filter, &DateRangeFilter::rangeChanged);
    filter->setRange(std::nullopt, kOct1);
    QTest::mouseClick(button("date-range-from"), Qt::LeftButton);
    ASSERT_NE(picker(), nullptr);
    // Without a from date the picker opens on today, within ten years back and two ahead.
    EXPECT_EQ(picker()->selectedDate(), kOct10);
    EXPECT_EQ(picker()->minimumDate(), datePickerBounds(kOct10).first);
    EXPECT_EQ(picker()->maximumDate(), datePickerBounds(kOct10).last);
    // This day is already selected when the picker opens, so the click also shows that choosing
    // the preselected day counts as an answer.
    clickDay(kOct10);
    // The pick passes through code that awaits the picker, so the signal may come only after
    // further events.
    ASSERT_TRUE(driveUntil([&] { return changed.count() > 0; }));
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][0].value<std::optional<QDate>>(), kOct10);
    EXPECT_EQ(changed[0][1].value<std::optional<QDate>>(), std::nullopt);
    EXPECT_EQ(filter->from(), kOct10);
    EXPECT_EQ(filter->to(), std::nullopt);
    EXPECT_EQ(button("date-range-from")->text(), QStringLiteral("از 1403/07/19"));
}

TEST_F(DateRangeFilterTest, pickingAToDateEqualToTheFromDateKeepsBoth)
{
    QSignalSpy changed(filter, &DateRangeFilter::rangeChanged);
    filter->setRange(kOct1, std::nullopt);
    QTest::mouseClick(button("date-range-to"), Qt::LeftButton);
    ASSERT_NE(picker(), nullptr);
    clickDay(kOct1);
    ASSERT_TRUE(driveUntil([&] { return changed.count() > 0; }));
    EXPECT_EQ(changed[0][0].value<std::optional<QDate>>(), kOct1);
    EXPECT_EQ(changed[0][1].value<std::optional<QDate>>(), kOct1);
}

TEST_F(DateRangeFilterTest, thePickerOpensOnTheEndsValueAndCancellingChangesNothing)
{
    QSignalSpy changed(filter, &DateRangeFilter::rangeChanged);
    filter->setRange(kApril24, kOct1);
    QTest::mouseClick(button("date-range-to"), Qt::LeftButton);
    ASSERT_NE(picker(), nullptr);
    // Today is 10-10 in this fixture, so finding 10-01 here proves that the end's own value came
    // first.
    EXPECT_EQ(picker()->selectedDate(), kOct1);
    clickCancel();
    EXPECT_TRUE(driveUntil([] { return picker() == nullptr; }));
    // One more round of events after the closing lets a late signal arrive before the count is
    // compared with zero.
    processEvents();
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(filter->from(), kApril24);
    EXPECT_EQ(filter->to(), kOct1);
}

TEST_F(DateRangeFilterTest, aFilterGoneWhileItsPickerIsOpenClosesItAndIsNotCalledBack)
{
    QTest::mouseClick(button("date-range-from"), Qt::LeftButton);
    ASSERT_NE(picker(), nullptr);
    // The window that the picker was opened over stays alive, so the closing seen below can't be
    // the work of the window's own destruction. The pointer dangles from here on and must not be
    // used again.
    delete filter;
    // The picker belonged to the filter: it closes with nothing, and the awaiting filter code
    // must not touch the deleted filter.
    EXPECT_TRUE(driveUntil([] { return picker() == nullptr; }));
    // Lets code that was still waiting on the picker resume while the test is running, so touching
    // the deleted filter would show up here.
    processEvents();
}

} // namespace
} // namespace orvane
