#include "platform/ui/popup_placement.h"

#include <QMenu>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace orvane {
namespace {

struct PopupCase
{
    const char* name;
    QRect anchor;
    Qt::LayoutDirection direction;
    QRect expected;
};

// A window at x 350-789, y 100-699, and a menu of 219 x 300.
const QRect kPopupWindow(350, 100, 440, 600);
const QSize kPopupMenu(219, 300);

class PopupPlacementTest : public ::testing::TestWithParam<PopupCase>
{
};

TEST_P(PopupPlacementTest, OpensBelowItsAnchorInsideTheWindow)
{
    const PopupCase& c = GetParam();
    const QRect placed = placePopup(c.anchor, kPopupMenu, kPopupWindow, c.direction);
    EXPECT_EQ(placed, c.expected);
    EXPECT_TRUE(kPopupWindow.contains(placed));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PopupPlacementTest,
    ::testing::Values(
        // Right-to-left: the menu's right edge under the anchor's right edge when it fits.
        PopupCase{"rtlAtTheRightEdge", QRect(730, 110, 40, 40), Qt::RightToLeft,
                      QRect(551, 150, 219, 300)},
        // At the left edge it would leave the window: it grows to the right instead.
        PopupCase{"rtlAtTheLeftEdge", QRect(366, 110, 40, 40), Qt::RightToLeft,
                      QRect(366, 150, 219, 300)},
        PopupCase{"ltrAtTheLeftEdge", QRect(366, 110, 40, 40), Qt::LeftToRight,
                      QRect(366, 150, 219, 300)},
        PopupCase{"ltrAtTheRightEdge", QRect(730, 110, 40, 40), Qt::LeftToRight,
                      QRect(551, 150, 219, 300)},
        // Near the bottom it opens above its anchor.
        PopupCase{"aboveNearTheBottom", QRect(730, 600, 40, 40), Qt::RightToLeft,
                      QRect(551, 300, 219, 300)},
        // Neither edge keeps it inside: shifted in.
        PopupCase{"anchorPartlyOutside", QRect(340, 110, 40, 40), Qt::LeftToRight,
                      QRect(350, 150, 219, 300)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PopupBelowTest, AMenuOpenedAtTheLeftEdgeOfARightToLeftWindowStaysInside)
{
    QWidget window;
    window.setLayoutDirection(Qt::RightToLeft);
    window.setGeometry(350, 100, 440, 600);
    auto* button = new QWidget(&window);
    button->setGeometry(16, 8, 40, 40);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    auto* menu = new QMenu(&window);
    for (const char* text : {"حساب کاربری", "تنظیمات اعلان‌ها", "خروج از حساب"})
        menu->addAction(QString::fromUtf8(text));
    menu->setMinimumWidth(219);
    popupBelow(menu, button);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    const QRect windowRect(window.mapToGlobal(QPoint(0, 0)), window.size());
    EXPECT_TRUE(windowRect.contains(menu->geometry()))
        << menu->geometry().x() << " " << menu->geometry().width();
    EXPECT_EQ(menu->geometry().left(), button->mapToGlobal(QPoint(0, 0)).x());
    menu->close();
}

} // namespace
} // namespace orvane
