#include "platform/ui/popup_placement.h"

#include <QApplication>
#include <QMenu>
#include <QScopeGuard>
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

struct PointCase
{
    const char* name;
    Qt::LayoutDirection direction;
    QPoint at;       // where the menu is opened, in the window
    QPoint expected; // where its top left corner ends up, in the window; -1: at the window's edge
};

constexpr int kMenuWidth = 200;
const QSize kWindowSize(300, 400);

class PopupInsideWindowTest : public ::testing::TestWithParam<PointCase>
{
};

// A row's menu opens at a corner its caller works out, a context menu at the pointer; near an
// edge of the window either would spill past it, though the screen around has room.
TEST_P(PopupInsideWindowTest, AMenuOpenedNearAnEdgeStaysInsideTheWindow)
{
    const PointCase& c = GetParam();
    keepPopupsInsideWindows(*qApp);
    // Menus are windows of their own: they take the application's direction, as the program's do.
    const Qt::LayoutDirection before = QGuiApplication::layoutDirection();
    QGuiApplication::setLayoutDirection(c.direction);
    const auto restore = qScopeGuard([before] { QGuiApplication::setLayoutDirection(before); });
    QWidget window;
    window.setGeometry(QRect(QPoint(250, 100), kWindowSize));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    auto* menu = new QMenu(&window);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const char* text : {"ویرایش", "کپی", "حذف"})
        menu->addAction(QString::fromUtf8(text));
    menu->setFixedWidth(kMenuWidth);
    menu->popup(window.mapToGlobal(c.at));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));

    const QRect placed(window.mapFromGlobal(menu->geometry().topLeft()), menu->size());
    EXPECT_TRUE(window.rect().contains(placed))
        << placed.x() << "," << placed.y() << " " << placed.width() << "x" << placed.height();
    EXPECT_EQ(placed.left(),
              c.expected.x() >= 0 ? c.expected.x() : kWindowSize.width() - placed.width());
    EXPECT_EQ(placed.top(),
              c.expected.y() >= 0 ? c.expected.y() : kWindowSize.height() - placed.height());
    menu->close();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PopupInsideWindowTest,
    ::testing::Values(
        // A right-to-left row's menu lined up with the end of a button at the left edge.
        PointCase{"rtlPastTheLeftEdge", Qt::RightToLeft, QPoint(20 - kMenuWidth, 40),
                  QPoint(0, 40)},
        PointCase{"ltrPastTheLeftEdge", Qt::LeftToRight, QPoint(-30, 40), QPoint(0, 40)},
        PointCase{"rtlPastTheRightEdge", Qt::RightToLeft, QPoint(280, 40), QPoint(-1, 40)},
        PointCase{"ltrPastTheRightEdge", Qt::LeftToRight, QPoint(280, 40), QPoint(-1, 40)},
        PointCase{"rtlPastTheBottom", Qt::RightToLeft, QPoint(60, 360), QPoint(60, -1)},
        PointCase{"ltrPastTheBottomRight", Qt::LeftToRight, QPoint(280, 360), QPoint(-1, -1)},
        PointCase{"rtlInside", Qt::RightToLeft, QPoint(40, 40), QPoint(40, 40)},
        PointCase{"ltrInside", Qt::LeftToRight, QPoint(40, 40), QPoint(40, 40)}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace orvane
