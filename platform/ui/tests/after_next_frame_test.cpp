/*
 * Checks that a callback given to afterNextFrame runs once, on an event loop turn after its widget
 * has painted, and is dropped when the widget dies first. The fixture shows a window with one
 * child, and the callbacks append numbers to `ran`, so a test can compare both count and order.
 * Most tests go in two steps: repaint() paints at once, inside the call, and processEvents() then
 * gives the callback its turn.
 */
#include "platform/ui/after_next_frame.h"

#include "platform/testing/sync_await.h"

#include <QPointer>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <vector>

namespace orvane {
namespace {

using testing::processEvents;

const int kWait = static_cast<int>(testing::kPatience.count());

class AfterNextFrameTest : public ::testing::Test
{
protected:
    AfterNextFrameTest()
    {
        window.resize(300, 200);
        child->setGeometry(10, 10, 100, 50);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        processEvents();
    }

    QWidget window;
    // The window owns the child; the pointer turns null when a test or a callback deletes it
    // early.
    QPointer<QWidget> child = new QWidget(&window);
    std::vector<int> ran;
};

TEST_F(AfterNextFrameTest, RunsOnceOnTheTurnAfterThePaint)
{
    afterNextFrame(child, [this] { ran.push_back(1); });
    child->repaint();
    EXPECT_TRUE(ran.empty()); // not inside the paint itself
    processEvents();
    EXPECT_EQ(ran, std::vector<int>{1});

    // A second paint with no new request must not run the callback again.
    child->repaint();
    processEvents();
    EXPECT_EQ(ran, std::vector<int>{1});
}

TEST_F(AfterNextFrameTest, AsksForTheFrameItWaitsFor)
{
    afterNextFrame(child, [this] { ran.push_back(1); });
    // The window paints when its platform window is next updated.
    EXPECT_TRUE(QTest::qWaitFor([this] { return !ran.empty(); }, kWait));
    EXPECT_EQ(ran, std::vector<int>{1});
}

TEST_F(AfterNextFrameTest, AHiddenWidgetWaitsUntilItIsShown)
{
    child->hide();
    afterNextFrame(child, [this] { ran.push_back(1); });
    // The parent's paint is not enough: a hidden child gets no paint event of its own.
    window.repaint();
    processEvents();
    EXPECT_TRUE(ran.empty());
    child->show();
    window.repaint();
    processEvents();
    EXPECT_EQ(ran, std::vector<int>{1});
}

// Counts the paints of a widget.
class PaintCounter : public QObject
{
public:
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        paints += event->type() == QEvent::Paint ? 1 : 0;
        // Not consumed, so the child still paints.
        return false;
    }
};

TEST_F(AfterNextFrameTest, InOrderAndOneGivenMeanwhileWaitsForTheNextFrame)
{
    PaintCounter counter;
    child->installEventFilter(&counter);
    std::vector<int> paintsSeen;
    afterNextFrame(child, [&] {
        ran.push_back(1);
        paintsSeen.push_back(counter.paints);
        // Asked for while the first batch runs, so it must not join it: 1 and 2 see the same paint
        // count, 3 a higher one.
        afterNextFrame(child, [&] {
            ran.push_back(3);
            paintsSeen.push_back(counter.paints);
        });
    });
    afterNextFrame(child, [&] {
        ran.push_back(2);
        paintsSeen.push_back(counter.paints);
    });
    child->repaint();
    EXPECT_TRUE(QTest::qWaitFor([this] { return ran.size() == 3; }, kWait));
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
    ASSERT_EQ(paintsSeen.size(), 3u);
    EXPECT_EQ(paintsSeen[0], paintsSeen[1]);
    EXPECT_GT(paintsSeen[2], paintsSeen[1]);
}

TEST_F(AfterNextFrameTest, SkippedWhenTheWidgetIsDeletedBeforeThePaint)
{
    afterNextFrame(child, [this] { ran.push_back(1); });
    delete child.data();
    window.repaint();
    processEvents();
    EXPECT_TRUE(ran.empty());
}

TEST_F(AfterNextFrameTest, SkippedWhenTheWidgetIsDeletedAfterThePaint)
{
    afterNextFrame(child, [this] { ran.push_back(1); });
    child->repaint();
    // The paint is over and the callback is due on the next turn; a deletion in this gap must
    // still cancel it.
    delete child.data();
    processEvents();
    EXPECT_TRUE(ran.empty());
}

TEST_F(AfterNextFrameTest, ACallbackThatDeletesTheWidgetEndsTheRest)
{
    afterNextFrame(child, [this] {
        ran.push_back(1);
        delete child.data();
    });
    afterNextFrame(child, [this] { ran.push_back(2); });
    child->repaint();
    processEvents();
    EXPECT_EQ(ran, std::vector<int>{1});
}

} // namespace
} // namespace orvane
