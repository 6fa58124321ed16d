// The sidebar and the bottom navigation on their own: hover widening with its labels, the
// selection, and the taps they report.

#include "platform/testing/sync_await.h"
#include "widgets/focus_ring.h"
#include "widgets/orvane_bottom_nav.h"
#include "widgets/orvane_sidebar.h"

#include <QEnterEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QTest>
#include <QToolButton>
#include <QVariantAnimation>

#include <gtest/gtest.h>

namespace orvane {
namespace {

// Labels repeat after the fifth through the modulo; with the four or five entries used here each
// label is distinct.
std::vector<OrvaneNavDestination> destinations(int count)
{
    const QStringList labels{"خانه", "فروش", "محصولات", "طرف‌حساب‌ها", "تنظیمات"};
    std::vector<OrvaneNavDestination> list;
    for (int i = 0; i < count; ++i)
        list.push_back({"home_outlined", "home", labels[i % labels.size()]});
    return list;
}

// Plays the owner of the sidebar: every callback only records what it was told, and nothing here
// changes the selection in answer to a tap. The fixture starts with four entries, the second
// selected, and the pointer not yet reported as inside.
class SidebarTest : public ::testing::Test
{
protected:
    SidebarTest()
    {
        sidebar.setDestinations(destinations(4));
        sidebar.setSelectedIndex(1);
        sidebar.setOnSelected([this](int index) { selected << index; });
        sidebar.setOnSearch([this] { ++searches; });
        sidebar.setOnLogoTap([this] { ++logoTaps; });
        sidebar.setToggle("push_pin_outlined", "ثابت نگه داشتن نوار ناوبری", [this] { ++toggles; });
        // Each call records whether the logo was asked for with labels, so the last entry in
        // `logoStates` tells which logo was built most recently.
        sidebar.setLogoBuilder([this](bool labels) {
            logoStates << labels;
            return new QLabel(labels ? "lockup" : "mark");
        });
        sidebar.resize(sidebar.currentWidth(), 600);
        sidebar.show();
    }

    // The events go straight to the sidebar, so the result does not hang on where the real pointer
    // is. sendEvent() delivers before it returns, so callers can check the new state at once.
    void hover(bool inside)
    {
        if (inside) {
            QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), QPointF(10, 10));
            QCoreApplication::sendEvent(&sidebar, &enter);
        } else {
            QEvent leave(QEvent::Leave);
            QCoreApplication::sendEvent(&sidebar, &leave);
        }
    }
    // Looked up on each call, and null as long as the sidebar has created no animation.
    QVariantAnimation* animation()
    {
        return sidebar.findChild<QVariantAnimation*>(OrvaneSidebar::kAnimationKey);
    }
    SidebarNavItem* item(int index)
    {
        return sidebar.findChild<SidebarNavItem*>(OrvaneSidebar::itemKey(index));
    }
    // Every entry shows its label exactly when the sidebar does.
    void expectLabels(bool shown)
    {
        EXPECT_EQ(sidebar.labelsShown(), shown);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(item(i)->labelsShown(), shown) << i;
        auto* search = sidebar.findChild<SidebarNavItem*>(OrvaneSidebar::kSearchKey);
        EXPECT_EQ(search->labelsShown(), shown);
        // The tooltip stands in for a hidden label: it is empty while the label is shown and
        // filled while it is not.
        EXPECT_EQ(search->toolTip().isEmpty(), shown);
    }

    OrvaneSidebar sidebar;
    QList<int> selected;
    int searches = 0;
    int logoTaps = 0;
    int toggles = 0;
    QList<bool> logoStates;
};

TEST_F(SidebarTest, hoverWidensWithLabelsPastTheirWidthAndBack)
{
    EXPECT_EQ(sidebar.currentWidth(), OrvaneSidebar::kClosedWidth);
    expectLabels(false);

    hover(true);
    QVariantAnimation* widening = animation();
    ASSERT_NE(widening, nullptr);
    ASSERT_EQ(widening->state(), QAbstractAnimation::Running);
    // Paused, the animation no longer moves with real time, and setCurrentTime() picks the exact
    // moments to check.
    widening->pause();
    // Ease-out: the widths of a few moments of the 200 ms, labels from past 160 on.
    for (const int ms : {0, 40, 80, 120, 160, 200}) {
        SCOPED_TRACE(ms);
        widening->setCurrentTime(ms);
        const int width = sidebar.currentWidth();
        EXPECT_EQ(sidebar.width(), width);
        // The expectation is derived from the width at that moment, so it holds for whatever curve
        // the animation follows.
        expectLabels(width > OrvaneSidebar::kLabelWidth);
    }
    EXPECT_EQ(sidebar.currentWidth(), OrvaneSidebar::kOpenWidth);
    EXPECT_TRUE(sidebar.isHovered());
    EXPECT_EQ(logoStates.back(), true);

    hover(false);
    ASSERT_EQ(animation()->state(), QAbstractAnimation::Running);
    animation()->pause();
    // Proves that closing passes through widths that still carry labels; without it the loop would
    // also pass if the sidebar turned narrow at once.
    bool sawWideLabels = false;
    for (const int ms : {0, 20, 60, 100, 200}) {
        animation()->setCurrentTime(ms);
        sawWideLabels |= sidebar.labelsShown();
        expectLabels(sidebar.currentWidth() > OrvaneSidebar::kLabelWidth);
    }
    EXPECT_TRUE(sawWideLabels);
    EXPECT_EQ(sidebar.currentWidth(), OrvaneSidebar::kClosedWidth);
    EXPECT_EQ(logoStates.back(), false);
}

TEST_F(SidebarTest, pinnedStaysOpenWhateverThePointerDoes)
{
    sidebar.setPinned(true);
    // Jumps to the end of the widening that pinning started, which also stops the animation. One
    // that runs after the hover events would be a new one.
    animation()->setCurrentTime(OrvaneSidebar::kAnimationMs);
    EXPECT_EQ(sidebar.currentWidth(), OrvaneSidebar::kOpenWidth);
    hover(true);
    hover(false);
    EXPECT_NE(animation()->state(), QAbstractAnimation::Running);
    EXPECT_EQ(sidebar.currentWidth(), OrvaneSidebar::kOpenWidth);
    expectLabels(true);
}

// The keyboard's focus on an entry shows its ring and leaves the sidebar narrow: it widens on
// hover or pinned, never over the page for a focus.
TEST_F(SidebarTest, keyboardFocusShowsTheRingAndLeavesItClosed)
{
    FocusRing::install(*qApp);
    sidebar.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&sidebar));
    // If the window opened under the real pointer, the sidebar may count as hovered; a leave puts
    // it back to closed.
    hover(false);

    // The reason matters: it marks the focus as coming from the keyboard, which a plain setFocus()
    // would not.
    item(2)->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(sidebar.hasKeyboardFocus());
    ASSERT_NE(FocusRing::shown(), nullptr);
    EXPECT_EQ(FocusRing::shown()->target(), item(2));
    EXPECT_FALSE(sidebar.isOpen());
    // Either no animation was ever needed or the one left from an earlier hover is idle; both mean
    // that the focus started no widening.
    EXPECT_TRUE(!animation() || animation()->state() != QAbstractAnimation::Running);
    EXPECT_EQ(sidebar.currentWidth(), OrvaneSidebar::kClosedWidth);
    expectLabels(false);

    item(2)->clearFocus();
    EXPECT_FALSE(sidebar.hasKeyboardFocus());
}

// Tab through the collapsed sidebar from its logo to its pin: every stop shows the ring.
TEST_F(SidebarTest, everyTabStopShowsTheFocusRing)
{
    FocusRing::install(*qApp);
    sidebar.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&sidebar));
    hover(false);
    QWidget* toggle = sidebar.findChild<QWidget*>(OrvaneSidebar::kToggleKey);
    QWidget* logo = sidebar.findChild<QWidget*>(OrvaneSidebar::kLogoKey);
    ASSERT_NE(logo, nullptr);
    // The window's activation may have given it the focus already, unseen.
    logo->clearFocus();
    // Focusing a widget that already has the focus sends no focus event, so the clearing above is
    // what lets this one arrive with the Tab reason.
    logo->setFocus(Qt::TabFocusReason);
    QStringList stops;
    // The limit of 12 ends the walk if Tab circles without reaching the toggle; the check after
    // the loop then fails and lists the stops.
    for (int step = 0; step < 12 && QApplication::focusWidget() != toggle; ++step) {
        QWidget* now = QApplication::focusWidget();
        ASSERT_NE(now, nullptr);
        // Class and object name are kept so that a failure can say which stop it was.
        stops << QString::fromLatin1(now->metaObject()->className()) + u' ' + now->objectName();
        EXPECT_TRUE(FocusRing::shown() && FocusRing::shown()->target() == now)
            << "no ring on " << stops.last().toStdString();
        QTest::keyClick(now, Qt::Key_Tab);
    }
    EXPECT_EQ(QApplication::focusWidget(), toggle) << stops.join(u", ").toStdString();
    EXPECT_TRUE(FocusRing::shown() && FocusRing::shown()->target() == toggle);
    // The logo, the search entry and the four places.
    EXPECT_EQ(stops.size(), 6) << stops.join(u", ").toStdString();
}

TEST_F(SidebarTest, entriesReportTheirTapsAndTheOwnerDecidesTheSelection)
{
    ASSERT_NE(item(3), nullptr);
    EXPECT_TRUE(item(1)->isSelected());
    EXPECT_EQ(item(2)->accessibleName(), "محصولات");
    EXPECT_EQ(item(2)->toolTip(), "محصولات");

    QTest::mouseClick(item(2), Qt::LeftButton);
    QTest::mouseClick(sidebar.findChild<QAbstractButton*>(OrvaneSidebar::kSearchKey),
                      Qt::LeftButton);
    QTest::mouseClick(sidebar.findChild<QAbstractButton*>(OrvaneSidebar::kLogoKey), Qt::LeftButton);
    auto* toggle = sidebar.findChild<QToolButton*>(OrvaneSidebar::kToggleKey);
    EXPECT_EQ(toggle->toolTip(), "ثابت نگه داشتن نوار ناوبری");
    QTest::mouseClick(toggle, Qt::LeftButton);

    // The taps on search and logo go to their own callbacks and add no index here.
    EXPECT_EQ(selected, QList<int>{2});
    EXPECT_EQ(searches, 1);
    EXPECT_EQ(logoTaps, 1);
    EXPECT_EQ(toggles, 1);
    // A tap does not select by itself.
    EXPECT_FALSE(item(2)->isSelected());
    EXPECT_TRUE(item(1)->isSelected());
    EXPECT_FALSE(sidebar.findChild<SidebarNavItem*>(OrvaneSidebar::kSearchKey)->isSelected());
}

// Holds five entries, so the featured button at index 2 has two cells on each side. The width of
// 400 is the one the geometry test calculates with.
class BottomNavTest : public ::testing::Test
{
protected:
    BottomNavTest()
    {
        nav.setDestinations(destinations(5));
        nav.setOnSelected([this](int index) { tapped << index; });
        nav.resize(400, nav.sizeHint().height());
        nav.show();
    }
    QAbstractButton* item(int index)
    {
        return nav.findChild<QAbstractButton*>(OrvaneBottomNav::itemKey(index));
    }
    // Reads all five states, so a test also notices a second entry left highlighted.
    QList<bool> selection()
    {
        QList<bool> states;
        for (int i = 0; i < 5; ++i)
            states << item(i)->isChecked();
        return states;
    }

    OrvaneBottomNav nav;
    QList<int> tapped;
};

TEST_F(BottomNavTest, highlightsTheSelectedCellOrTheFeaturedButtonOrNothing)
{
    EXPECT_NE(qobject_cast<FeaturedNavButton*>(item(2)), nullptr);
    for (int i : {0, 1, 3, 4})
        EXPECT_NE(qobject_cast<NavTapTarget*>(item(i)), nullptr) << i;

    const std::vector<std::pair<int, QList<bool>>> cases = {
        {0, {true, false, false, false, false}},
        {2, {false, false, true, false, false}},
        {4, {false, false, false, false, true}},
        {-1, {false, false, false, false, false}},
    };
    // The same bar runs through all rows, so each step must also drop the previous highlight: 0 to
    // 2 moves it from a cell to the featured button, and 4 to -1 leaves none.
    for (const auto& [index, expected] : cases) {
        nav.setSelectedIndex(index);
        EXPECT_EQ(selection(), expected) << index;
    }
}

TEST_F(BottomNavTest, everyCellAndTheFeaturedButtonReportTheirIndex)
{
    // The mixed order would expose an index taken from the order of the clicks instead of from the
    // entry.
    for (int i : {3, 2, 0, 4, 1})
        QTest::mouseClick(item(i), Qt::LeftButton);
    EXPECT_EQ(tapped, (QList<int>{3, 2, 0, 4, 1}));
}

// The bar's rectangle is worked out from the constants: it begins below the top of the widget, and
// the room above it is what the featured button rises into. Cell widths may differ by one pixel,
// since whole pixels do not always divide evenly.
TEST_F(BottomNavTest, theFeaturedButtonRisesOverTheBarInItsMiddle)
{
    QWidget* featured = item(2);
    const QRect bar(OrvaneBottomNav::kSideInset,
                    OrvaneBottomNav::kHeight - OrvaneBottomNav::kBarHeight,
                    400 - 2 * OrvaneBottomNav::kSideInset, OrvaneBottomNav::kBarHeight);
    EXPECT_EQ(featured->geometry().center().x(), bar.center().x());
    EXPECT_LT(featured->geometry().top(), bar.top());
    EXPECT_EQ(nav.height(), OrvaneBottomNav::kHeight + OrvaneBottomNav::kBottomInset);
    // The cells share the bar equally around the empty featured cell.
    for (int i : {1, 3, 4})
        EXPECT_LE(std::abs(item(i)->width() - item(0)->width()), 1) << i;
}

TEST_F(BottomNavTest, aChangedSelectionCrossFadesTheIcon)
{
    // Selecting the first entry beforehand makes the next call a real change for the second cell,
    // from unselected to selected.
    nav.setSelectedIndex(0);
    auto* cell = item(1);
    auto* fade = cell->findChild<QVariantAnimation*>(NavTapTarget::kFadeKey);
    ASSERT_NE(fade, nullptr);
    nav.setSelectedIndex(1);
    // Read right after the call with no events processed in between, so the selection itself has
    // to start the fade.
    EXPECT_EQ(fade->state(), QAbstractAnimation::Running);
    EXPECT_EQ(fade->duration(), NavTapTarget::kFadeMs);
}

} // namespace
} // namespace orvane
