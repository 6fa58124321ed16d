/*
 * Pins the width arithmetic of the responsive helpers, first as plain functions and then through
 * real widgets laid out by Qt. The pure cases check size classes and gutters by number. The widget
 * cases build a host with zero margins, show it, resize it, run the event loop and only then read
 * geometry, because layouts settle through posted events. Hosts are resized more than once in a
 * test, so a layout that is right only the first time would fail.
 */
#include "widgets/responsive_layout.h"

#include "platform/testing/sync_await.h"

#include <QApplication>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace orvane {
namespace {

using testing::processEvents;

struct SizeClassCase
{
    int width;
    WindowSizeClass expected;
};

class WindowSizeClassTest : public ::testing::TestWithParam<SizeClassCase>
{
};

TEST_P(WindowSizeClassTest, FollowsTheBreakpoints)
{
    EXPECT_EQ(windowSizeClassOf(GetParam().width), GetParam().expected);
}

// Each lower bound belongs to the wider class: 599 is still compact while 600 is medium, and 1023
// is medium while 1024 is expanded.
INSTANTIATE_TEST_SUITE_P(Widths, WindowSizeClassTest,
                         ::testing::Values(SizeClassCase{0, WindowSizeClass::compact},
                                           SizeClassCase{599, WindowSizeClass::compact},
                                           SizeClassCase{600, WindowSizeClass::medium},
                                           SizeClassCase{1023, WindowSizeClass::medium},
                                           SizeClassCase{1024, WindowSizeClass::expanded},
                                           SizeClassCase{2560, WindowSizeClass::expanded}));

TEST(WindowSizeClassTest, IsTheClassOfTheWholeWindow)
{
    QWidget window;
    window.resize(1100, 700);
    // Taken alone, the inner widget's 300 would be compact; expanded can only come from the 1100
    // of the window above it.
    auto* inner = new QWidget(&window);
    inner->resize(300, 200);
    EXPECT_EQ(windowSizeClassOf(inner), WindowSizeClass::expanded);
}

TEST(ResponsiveGutterTest, CentresContentOfAtMostTheMaximum)
{
    struct Case
    {
        int available;
        int maxContent;
        int gutter;
    };
    // Half of what is left over the maximum, never below zero: (1000 - 720) / 2 = 140, while 500
    // under a maximum of 720 gives 0 and not -110.
    for (const Case c : {Case{500, 720, 0}, Case{720, 720, 0}, Case{1000, 720, 140},
                         Case{1920, 960, 480}, Case{0, 560, 0}}) {
        SCOPED_TRACE(::testing::Message() << c.available << " / " << c.maxContent);
        EXPECT_EQ(responsiveGutter(c.available, c.maxContent), c.gutter);
    }
}

// A field of a fixed height that any width suits.
QWidget* field(int height = 56)
{
    auto* widget = new QLabel(QStringLiteral("field"));
    widget->setFixedHeight(height);
    // An explicit minimum replaces the one the label would derive from its text, so the text does
    // not limit how narrow a layout can make the field.
    widget->setMinimumWidth(40);
    return widget;
}

TEST(ResponsiveCenterTest, KeepsTheChildAtMostTheMaximumAtTheTopCentre)
{
    QWidget host;
    auto* layout = new QVBoxLayout(&host);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* child = field(100);
    auto* center = new ResponsiveCenter(child, 720);
    layout->addWidget(center);
    host.show();

    struct Case
    {
        int width;
        QRect child;
    };
    // At 1000 the child starts at (1000 - 720) / 2 = 140. Its height stays 100 in a host 400 high,
    // so spare height must not stretch it or push it down.
    for (const Case c : {Case{500, QRect(0, 0, 500, 100)}, Case{1000, QRect(140, 0, 720, 100)}}) {
        host.resize(c.width, 400);
        processEvents();
        EXPECT_EQ(child->geometry(), c.child) << c.width;
    }
}

class FieldRowTest : public ::testing::Test
{
protected:
    FieldRowTest()
    {
        // Right to left, so that a row placing its fields by plain left-to-right order would fail
        // the geometry checks.
        host.setLayoutDirection(Qt::RightToLeft);
        auto* layout = new QVBoxLayout(&host);
        layout->setContentsMargins(0, 0, 0, 0);
        row = new ResponsiveFieldRow({first, second}, 500);
        layout->addWidget(row);
        // The stretch takes the spare height of the 400 high host; without it the row could be
        // stretched, and the checks on its own height would mean nothing.
        layout->addStretch(1);
        host.show();
    }

    void resize(int width)
    {
        host.resize(width, 400);
        processEvents();
    }

    QWidget host;
    QWidget* first = field(56);
    QWidget* second = field(80);
    ResponsiveFieldRow* row = nullptr;
};

TEST_F(FieldRowTest, SharesTheRowFromTheBreakpointAndStacksBelowIt)
{
    // Widened and narrowed again in one life: the row re-lays out on every resize.
    resize(512);
    // 512 leaves 512 - 12 = 500 for two fields of 250, so the leading one starts at 250 + 12 =
    // 262.
    ASSERT_TRUE(row->isSideBySide());
    // Equal parts 12 apart, the first field leading at the right, tops aligned.
    EXPECT_EQ(first->geometry(), QRect(262, 0, 250, 56));
    EXPECT_EQ(second->geometry(), QRect(0, 0, 250, 80));
    EXPECT_EQ(row->height(), 80);

    resize(499);
    ASSERT_FALSE(row->isSideBySide());
    // One pixel under the breakpoint the fields stack in order, the second starting at 56 + 12 =
    // 68.
    EXPECT_EQ(first->geometry(), QRect(0, 0, 499, 56));
    EXPECT_EQ(second->geometry(), QRect(0, 68, 499, 80));
    EXPECT_EQ(row->height(), 56 + 12 + 80);

    // The breakpoint itself counts as wide enough.
    resize(500);
    EXPECT_TRUE(row->isSideBySide());
}

TEST_F(FieldRowTest, ASingleVisibleFieldTakesTheWholeWidth)
{
    // Hidden before the resize: 900 is well over the breakpoint of 500, so only the count of
    // visible fields can keep the row from splitting.
    second->hide();
    resize(900);
    EXPECT_FALSE(row->isSideBySide());
    EXPECT_EQ(first->geometry(), QRect(0, 0, 900, 56));
}

TEST(ResponsiveScrollPaddingTest, PadsTheContentByTheGutterWhileTheScrollBarStaysAtTheEdge)
{
    QScrollArea area;
    area.setFrameShape(QFrame::NoFrame);
    // With no frame and no scroll bar the viewport is as wide as the area, which lets the
    // content's width be compared with the case's width directly.
    area.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area.setWidgetResizable(true);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->addWidget(field());
    area.setWidget(content);
    auto* padding = ResponsiveScrollPadding::install(&area, 720, QMargins(16, 8, 16, 8));
    area.show();

    struct Case
    {
        int width;
        QMargins margins;
    };
    // The gutter is added to the base margins at the sides only: 140 + 16 = 156 at 1000, and 0 +
    // 16 at 600.
    for (const Case c : {Case{1000, QMargins(156, 8, 156, 8)}, Case{600, QMargins(16, 8, 16, 8)}}) {
        area.resize(c.width, 300);
        processEvents();
        EXPECT_EQ(padding->current(), c.margins) << c.width;
        EXPECT_EQ(column->contentsMargins(), c.margins) << c.width;
        // The content itself spans the viewport, so the list scrolls from the window's edge.
        EXPECT_EQ(content->width(), c.width);
    }
}

TEST(ResponsiveSliverGroupTest, PadsItsSectionsByTheGutterOf960)
{
    QWidget host;
    auto* layout = new QVBoxLayout(&host);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* group = new ResponsiveSliverGroup;
    auto* section = field();
    group->addWidget(section);
    layout->addWidget(group);
    host.show();
    for (const int width : {1200, 800}) {
        host.resize(width, 400);
        processEvents();
        // At 1200 the gutter is (1200 - 960) / 2 = 120, leaving the section 960; at 800 it fills
        // the host.
        const int gutter = width > 960 ? 120 : 0;
        EXPECT_EQ(section->mapTo(&host, QPoint(0, 0)).x(), gutter) << width;
        EXPECT_EQ(section->width(), width - 2 * gutter) << width;
    }
}

} // namespace
} // namespace orvane
