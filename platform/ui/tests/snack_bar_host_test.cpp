/*
 * Runs a SnackBarHost in an 800 by 600 window under a fake clock, so that waits of up to an hour
 * pass at once and limits can be checked to the millisecond. The tests queue bars with show(),
 * then move time on, click a button or change the widgets around the bar. They read the outcome
 * from the widgets themselves: the bar from current(), its children by object name, and its
 * geometry after processEvents() has let the layout settle. The fixture's helpers go through the
 * host pointer, so they must not be called once a test has deleted the host.
 */
#include "platform/ui/snack_bar_host.h"

#include "platform/testing/sync_await.h"

#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

namespace orvane {
namespace {

using namespace std::chrono_literals;
using testing::processEvents;

// The other members keep their defaults, which gives a bar that goes by itself after 4 s.
SnackBar text(const QString& text)
{
    SnackBar bar;
    bar.text = text;
    return bar;
}

class SnackBarHostTest : public ::testing::Test
{
protected:
    SnackBarHostTest()
    {
        window.resize(800, 600);
        // Shown before any test body runs: isVisible() is false for a child of a hidden window,
        // and visibleBars() would then count nothing.
        window.show();
    }

    // The text of the snack bar shown now; empty when none is.
    QString shown() const
    {
        QWidget* bar = host->current();
        if (!bar)
            return {};
        auto* label = bar->findChild<QLabel*>(QStringLiteral("snack-bar-text"));
        // A bar without a text label answers "(content)", which keeps a bar built from a widget
        // apart from no bar at all.
        return label ? label->text() : QStringLiteral("(content)");
    }
    // Null both when no bar is up and when the bar that is up has no such button, so a check for
    // null says something about the button only once shown() has proved that there is a bar.
    QPushButton* button(const QString& name) const
    {
        return host->current() ? host->current()->findChild<QPushButton*>(name) : nullptr;
    }
    int visibleBars() const
    {
        int count = 0;
        // Searches the whole window by object name instead of asking current(), so an old bar left
        // on screen beside the new one would raise the count. A hidden one still waiting to be
        // deleted does not.
        for (auto* bar : window.findChildren<QWidget*>(QStringLiteral("snack-bar")))
            count += bar->isVisible() ? 1 : 0;
        return count;
    }

    // The order of these members matters. They are destroyed in reverse, so the clock outlives the
    // window and the children that the window deletes, and both exist before the host is built
    // from them.
    FakeClock clock;
    QWidget window;
    SnackBarHost* host = new SnackBarHost(&window, clock);
};

TEST_F(SnackBarHostTest, ShowsOneAtATimeInTheOrderAsked)
{
    host->show(text(QStringLiteral("اول")));
    host->show(text(QStringLiteral("دوم")));
    host->show(text(QStringLiteral("سوم")));
    EXPECT_EQ(shown(), QStringLiteral("اول"));
    // The bar on screen is not counted: three asked for, one up, two waiting.
    EXPECT_EQ(host->queued(), 2);
    EXPECT_EQ(visibleBars(), 1);

    // Exactly the default duration: the first bar ends and the second comes up within the same
    // advance().
    clock.advance(4s);
    EXPECT_EQ(shown(), QStringLiteral("دوم"));
    EXPECT_EQ(visibleBars(), 1);

    host->hideCurrent();
    EXPECT_EQ(shown(), QStringLiteral("سوم"));

    clock.advance(4s);
    EXPECT_EQ(host->current(), nullptr);
    EXPECT_EQ(host->queued(), 0);
    EXPECT_EQ(visibleBars(), 0);
}

// Both times count from show(). The test advances to stillShownAt and then by the difference, so
// 3999ms and 4000ms make a last step of 1 ms that pins the limit from both sides.
struct DurationCase
{
    const char* name;
    std::chrono::milliseconds duration;
    bool withAction;
    bool persist;
    std::chrono::milliseconds stillShownAt;
    std::optional<std::chrono::milliseconds> goneAt; // none: stays until dismissed
};

// Takes its parameter through WithParamInterface because the fixture already derives from
// ::testing::Test; TestWithParam would bring in that base a second time.
class SnackBarDurationTest : public SnackBarHostTest,
                             public ::testing::WithParamInterface<DurationCase>
{
};

TEST_P(SnackBarDurationTest, StaysForItsDuration)
{
    const DurationCase& c = GetParam();
    SnackBar bar = text(QStringLiteral("پیام"));
    bar.duration = c.duration;
    bar.persist = c.persist;
    // The callback is empty because the button is not pressed here: having an action is enough to
    // change how long the bar stays.
    if (c.withAction)
        bar.action = SnackBarAction{QStringLiteral("مشاهده"), [] {}};
    host->show(std::move(bar));

    clock.advance(c.stillShownAt);
    EXPECT_EQ(shown(), QStringLiteral("پیام"));
    if (c.goneAt) {
        clock.advance(*c.goneAt - c.stillShownAt);
        EXPECT_EQ(host->current(), nullptr);
    } else {
        // It stays because no timer was started, not because a long one is still running. The
        // close button then has to be there, as time will not take the bar away.
        EXPECT_EQ(clock.pendingTimers(), 0);
        EXPECT_NE(button(QStringLiteral("snack-bar-close")), nullptr);
    }
}

// An action alone keeps a bar up (withAction has persist false), and so does persist alone. In
// those cases the durations of 4 s and 8 s have no effect, which the check after an hour shows.
INSTANTIATE_TEST_SUITE_P(
    Durations, SnackBarDurationTest,
    ::testing::Values(DurationCase{"usual", SnackBar::kDefaultDuration, false, false, 3999ms,
                                   4000ms},
                      DurationCase{"sixSeconds", 6s, false, false, 5999ms, 6000ms},
                      DurationCase{"withAction", 4s, true, false, 1h, std::nullopt},
                      DurationCase{"persistWithAction", 8s, true, true, 1h, std::nullopt},
                      DurationCase{"persistWithoutAction", 4s, false, true, 1h, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SnackBarHostTest, TheDurationRunsFromWhenItComesUp)
{
    host->show(text(QStringLiteral("اول")));
    SnackBar second = text(QStringLiteral("دوم"));
    second.duration = 2s;
    host->show(std::move(second));

    // The second bar comes up at 4 s and has 2 s of its own, so it is still there at 5999 ms and
    // gone at 6000 ms. Counted from show(), its time would have run out before it was ever seen.
    clock.advance(4s);
    ASSERT_EQ(shown(), QStringLiteral("دوم"));
    clock.advance(1999ms);
    EXPECT_EQ(shown(), QStringLiteral("دوم"));
    clock.advance(1ms);
    EXPECT_EQ(host->current(), nullptr);
}

TEST_F(SnackBarHostTest, AnActionRunsOnceHidesItAndBringsUpTheNext)
{
    int pressed = 0;
    SnackBar bar = text(QStringLiteral("ذخیره شد"));
    // Captures the test's locals by reference, which holds because the click that runs it happens
    // inside this test body.
    bar.action = SnackBarAction{QStringLiteral("بازگردانی"), [&] {
                                    ++pressed;
                                    // Hidden already: the action may speak for itself.
                                    host->show(text(QStringLiteral("برگردانده شد")));
                                }};
    host->show(std::move(bar));
    host->show(text(QStringLiteral("بعدی")));

    // Far past the default duration, yet the bar with the action is still up and the one behind it
    // has not started.
    clock.advance(1h);
    QPushButton* action = button(QStringLiteral("snack-bar-action"));
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->text(), QStringLiteral("بازگردانی"));
    QTest::mouseClick(action, Qt::LeftButton);

    // When the action runs, its own bar is hidden already, and the bar it shows joins the end of
    // the queue. So the one asked for earlier comes up first and one is left waiting, which
    // follows 4 s later.
    EXPECT_EQ(pressed, 1);
    EXPECT_EQ(shown(), QStringLiteral("بعدی"));
    EXPECT_EQ(host->queued(), 1);
    clock.advance(4s);
    EXPECT_EQ(shown(), QStringLiteral("برگردانده شد"));
    EXPECT_EQ(pressed, 1);
}

TEST_F(SnackBarHostTest, TheUserClosesOneThatStays)
{
    int pressed = 0;
    SnackBar bar = text(QStringLiteral("اول"));
    bar.action = SnackBarAction{QStringLiteral("مشاهده"), [&] { ++pressed; }};
    host->show(std::move(bar));
    host->show(text(QStringLiteral("دوم")));

    QTest::mouseClick(button(QStringLiteral("snack-bar-close")), Qt::LeftButton);
    // Closing is not the action: the bar goes and the next comes up, but the callback does not
    // run.
    EXPECT_EQ(pressed, 0);
    EXPECT_EQ(shown(), QStringLiteral("دوم"));
    // One that goes by itself has nothing to close.
    EXPECT_EQ(button(QStringLiteral("snack-bar-close")), nullptr);
}

TEST_F(SnackBarHostTest, HideCurrentStopsItsTimerAndDoesNothingWhenNoneIsShown)
{
    // With nothing shown and nothing queued, the call must leave the host as it was.
    host->hideCurrent();
    EXPECT_EQ(host->current(), nullptr);

    host->show(text(QStringLiteral("اول")));
    EXPECT_EQ(clock.pendingTimers(), 1);
    host->hideCurrent();
    // A timer left running here could fire later and cut short a bar that came up in the meantime.
    EXPECT_EQ(clock.pendingTimers(), 0);
    EXPECT_EQ(host->current(), nullptr);
}

TEST_F(SnackBarHostTest, AContentWidgetIsBuiltWhenItComesUpAndDeletedWithIt)
{
    int built = 0;
    // Turns null when the widget is deleted, which lets the last check see the deletion without
    // touching freed memory.
    QPointer<QWidget> content;
    SnackBar bar;
    bar.content = [&] {
        ++built;
        content = new QLabel(QStringLiteral("عنوان"));
        return content.data();
    };
    host->show(text(QStringLiteral("اول")));
    host->show(std::move(bar));
    // The bar is only waiting, so its widget does not exist yet; the factory runs once, when the
    // first bar's 4 s are over.
    EXPECT_EQ(built, 0);

    clock.advance(4s);
    EXPECT_EQ(built, 1);
    ASSERT_NE(content, nullptr);
    EXPECT_TRUE(host->current()->isAncestorOf(content));
    EXPECT_EQ(host->current()->findChild<QLabel*>(QStringLiteral("snack-bar-text")), nullptr);

    clock.advance(4s);
    // processEvents() does not by itself carry out a deleteLater() posted at this level, so the
    // deferred deletions are sent here by hand, for every receiver, before the pointer is read.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(content, nullptr);
}

struct PlacementCase
{
    const char* name;
    bool floating;
    QSize window;
    QRect expectedWithoutHeight; // x, width and the gap under the bar (in y)
};

class SnackBarPlacementTest : public SnackBarHostTest,
                              public ::testing::WithParamInterface<PlacementCase>
{
};

TEST_P(SnackBarPlacementTest, SitsOnTheBottomEdgeOrFloatsAboveIt)
{
    const PlacementCase& c = GetParam();
    SnackBar bar = text(QStringLiteral("پیام"));
    bar.floating = c.floating;
    host->show(std::move(bar));
    // Placed again when the window changes size.
    window.resize(c.window);
    processEvents();

    const QRect geometry = host->current()->geometry();
    EXPECT_EQ(geometry.x(), c.expectedWithoutHeight.x());
    EXPECT_EQ(geometry.width(), c.expectedWithoutHeight.width());
    // The gap between the lower edge of the bar and that of the window: 0 for a fixed bar, 16 for
    // a floating one. It does not depend on the bar's height, which varies with the font and is
    // only given a lower bound.
    EXPECT_EQ(c.window.height() - (geometry.y() + geometry.height()), c.expectedWithoutHeight.y());
    EXPECT_GT(geometry.height(), 30);
}

// A floating bar keeps 16 free on each side, so a window of 500 leaves 500 - 2 * 16 = 468. In the
// wide window it stops at 672 and is centred: (1200 - 672) / 2 = 264.
INSTANTIATE_TEST_SUITE_P(
    Placements, SnackBarPlacementTest,
    ::testing::Values(PlacementCase{"fixed", false, {500, 400}, {0, 0, 500, 0}},
                      PlacementCase{"floatingNarrow", true, {500, 400}, {16, 16, 468, 0}},
                      PlacementCase{"floatingWide", true, {1200, 700}, {264, 16, 672, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

// With an area (the pages' part of a frame whose navigation runs beside them) the bar keeps to it,
// following it as it moves and grows, and to the whole window while the area is hidden or gone.
TEST_F(SnackBarHostTest, KeepsToItsAreaWhileTheAreaIsShown)
{
    window.resize(1000, 600);
    auto* area = new QWidget(&window);
    area->show();
    host->setArea(area);
    for (bool floating : {false, true}) {
        SCOPED_TRACE(floating);
        // Set again on each pass, as the pass before left the area moved and smaller.
        area->setGeometry(0, 0, 904, 600); // a sidebar of 96 on the right
        SnackBar bar = text(QStringLiteral("پیام"));
        bar.floating = floating;
        host->show(std::move(bar));
        processEvents();
        const int margin = floating ? 16 : 0;
        const auto inside = [&](const QRect& room) {
            const QRect geometry = host->current()->geometry();
            EXPECT_TRUE(room.adjusted(margin, 0, -margin, 0).contains(geometry))
                << geometry.x() << "," << geometry.y() << " " << geometry.width() << "x"
                << geometry.height();
            // QRect::bottom() is y + height - 1 on both sides, so the two compare directly: for a
            // room 600 high, 599 when fixed and 583 when floating.
            EXPECT_EQ(geometry.bottom(), room.bottom() - margin);
            EXPECT_EQ(geometry.center().x(), room.center().x());
        };
        inside(QRect(0, 0, 904, 600));

        // The sidebar pinned open and a bottom bar of 80 under the pages.
        area->setGeometry(200, 0, 800, 520);
        processEvents();
        inside(QRect(200, 0, 800, 520));

        area->hide();
        processEvents();
        inside(window.rect());
        area->show();
        processEvents();
        inside(QRect(200, 0, 800, 520));
        // Without this the bar of the next pass would wait in the queue, and the old one would be
        // measured in its place.
        host->hideCurrent();
    }
    // The host was given this pointer and must no longer use it: the next bar, which is not
    // floating, takes the full 1000 of the window and ends at 600.
    delete area;
    host->show(text(QStringLiteral("پیام")));
    processEvents();
    EXPECT_EQ(host->current()->geometry(),
              QRect(0, 600 - host->current()->height(), 1000, host->current()->height()));
}

// A page's own bar at the foot of the pages (a save bar, a record's actions) stays in sight: the
// snack bar stands on it while it shows, and a bar the page did not mark is covered as before.
TEST_F(SnackBarHostTest, StandsAboveAPagesOwnBarAtItsFoot)
{
    window.resize(1000, 600);
    auto* area = new QWidget(&window);
    area->setGeometry(0, 0, 1000, 600);
    area->show();
    host->setArea(area);
    auto* pageBar = new QWidget(area);
    pageBar->setGeometry(0, 540, 1000, 60);
    pageBar->show();
    // Hides its bar before returning, so each call measures a bar newly placed under the
    // conditions of that moment.
    const auto bottomOfBarShownOn = [&] {
        host->show(text(QStringLiteral("ذخیره شد")));
        processEvents();
        const int bottom = host->current()->geometry().bottom();
        host->hideCurrent();
        return bottom;
    };
    EXPECT_EQ(bottomOfBarShownOn(), 599) << "a bar the page did not mark";
    SnackBarHost::keepAbove(pageBar);
    // The page's bar starts at y 540, so the last row of the snack bar is 539; without it the bar
    // reaches 599, the last row of the window.
    EXPECT_EQ(bottomOfBarShownOn(), 539);
    pageBar->hide();
    EXPECT_EQ(bottomOfBarShownOn(), 599);
}

// A page's bar laid out after the snack bar came up (the page drew itself again for a new state,
// or read its record first) is not covered either: the snack bar follows it while it is up, as
// it comes, moves with what holds it, and goes.
TEST_F(SnackBarHostTest, FollowsAPagesOwnBarThatComesMovesAndGoesWhileItIsUp)
{
    window.resize(1000, 600);
    auto* area = new QWidget(&window);
    area->setGeometry(0, 0, 1000, 600);
    area->show();
    host->setArea(area);
    auto* holder = new QWidget(area);
    holder->setGeometry(0, 500, 1000, 100);
    holder->show();
    auto* pageBar = new QWidget(holder);
    pageBar->setGeometry(0, 40, 1000, 60);
    pageBar->hide();
    // Marked while hidden: the mark alone moves nothing, and the bar below still ends at 599.
    SnackBarHost::keepAbove(pageBar);
    host->show(text(QStringLiteral("ذخیره شد")));
    processEvents();
    const auto bottom = [&] { return host->current()->geometry().bottom(); };
    EXPECT_EQ(bottom(), 599);

    // Each change builds on the one before, so their order matters. The page's bar starts at its
    // holder's y plus its own: 500 + 40 = 540, then 460 + 40 = 500, then 460 + 20 = 480, and the
    // snack bar ends one row above each.
    const struct
    {
        const char* change;
        std::function<void()> make;
        int bottom;
    } changes[] = {
        {"the bar comes", [&] { pageBar->show(); }, 539},
        {"what holds it moves", [&] { holder->move(0, 460); }, 499},
        {"the bar grows", [&] { pageBar->setGeometry(0, 20, 1000, 80); }, 479},
        {"the bar goes", [&] { pageBar->hide(); }, 599},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.change);
        c.make();
        processEvents();
        EXPECT_EQ(bottom(), c.bottom);
    }
}

TEST_F(SnackBarHostTest, ReadsRightToLeftAndStaysOverPagesAddedLater)
{
    SnackBar bar = text(QStringLiteral("پیام"));
    bar.action = SnackBarAction{QStringLiteral("مشاهده"), [] {}};
    host->show(std::move(bar));
    // Created after the snack bar, this sibling would by default be stacked over it and, being as
    // large as the window, cover it.
    auto* page = new QWidget(&window);
    page->setGeometry(window.rect());
    page->show();
    processEvents();

    QWidget* shownBar = host->current();
    EXPECT_EQ(shownBar->layoutDirection(), Qt::RightToLeft);
    auto* label = shownBar->findChild<QLabel*>(QStringLiteral("snack-bar-text"));
    QPushButton* action = button(QStringLiteral("snack-bar-action"));
    QPushButton* close = button(QStringLiteral("snack-bar-close"));
    // Text at the start (right), then the action, then the close button at the far left.
    EXPECT_GT(label->geometry().left(), action->geometry().right());
    EXPECT_GT(action->geometry().left(), close->geometry().right());
    // childAt() gives the topmost widget at that point, so the page would be found here if it lay
    // over the bar.
    QWidget* hit = window.childAt(shownBar->geometry().center());
    EXPECT_TRUE(hit == shownBar || shownBar->isAncestorOf(hit));
}

TEST_F(SnackBarHostTest, IsFoundFromAnyWidgetOfItsWindowAndItsDialogs)
{
    auto* child = new QWidget(&window);
    auto* dialog = new QDialog(&window);
    auto* inDialog = new QWidget(dialog);
    // Has no parent, so nothing links it to the window with the host.
    QWidget other;
    EXPECT_EQ(SnackBarHost::of(child), host);
    EXPECT_EQ(SnackBarHost::of(inDialog), host);
    EXPECT_EQ(SnackBarHost::of(&window), host);
    EXPECT_EQ(SnackBarHost::of(&other), nullptr);
    EXPECT_EQ(SnackBarHost::of(nullptr), nullptr);

    // As in the program: the host belongs to the root placed inside the main window.
    QWidget mainWindow;
    auto* root = new QWidget(&mainWindow);
    auto* rootHost = new SnackBarHost(root, clock);
    auto* page = new QWidget(new QWidget(root));
    auto* sheet = new QDialog(page);
    auto* inSheet = new QWidget(sheet);
    EXPECT_EQ(SnackBarHost::of(page), rootHost);
    EXPECT_EQ(SnackBarHost::of(inSheet), rootHost);
    EXPECT_EQ(SnackBarHost::of(root), rootHost);
    // A modal is parented to the main window over the root, not to the page that opened it.
    auto* barrier = new QDialog(&mainWindow);
    auto* inBarrier = new QWidget(new QWidget(barrier));
    EXPECT_EQ(SnackBarHost::of(inBarrier), rootHost);
}

TEST_F(SnackBarHostTest, TakenDownWithItsBarAndTimer)
{
    host->show(text(QStringLiteral("اول")));
    host->show(text(QStringLiteral("دوم")));
    // Deletes the host with one bar up and one queued. The check on the children comes with no
    // event loop in between, so the bar has to be gone at once and not by a deferred deletion.
    delete host;
    host = nullptr;
    EXPECT_EQ(clock.pendingTimers(), 0);
    EXPECT_TRUE(window.findChildren<QWidget*>(QStringLiteral("snack-bar")).isEmpty());
    // Goes past the time the first bar had left: a callback still held by the clock would now run
    // into the deleted host.
    clock.advance(10s);
}

} // namespace
} // namespace orvane
