/*
 * Checks two focus rules installed on the application: a menu closed with Esc leaves the focus on
 * the button it dropped from, and a button disabled while focused gets the focus back when
 * enabled, unless the user has moved it. Each fixture installs one rule, builds a small form and
 * activates its window. QApplication::focusWidget() is null without an active window, so the
 * windows are activated again before the focus is compared, and events are processed in between to
 * let a delayed focus change happen.
 */
#include "platform/ui/focus_return.h"

#include "platform/testing/sync_await.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace orvane {
namespace {

using testing::processEvents;

// A window with a field and a tool button whose menu drops from it; the button takes no focus
// from a click, as tool buttons do.
class FocusReturnTest : public ::testing::Test
{
protected:
    FocusReturnTest()
    {
        giveFocusBackOnClose(*qApp);
        window.setGeometry(100, 100, 400, 300);
        auto* layout = new QVBoxLayout(&window);
        field = new QLineEdit(&window);
        field->setObjectName(QStringLiteral("field"));
        layout->addWidget(field);
        button = new QToolButton(&window);
        button->setObjectName(QStringLiteral("menu-button"));
        layout->addWidget(button);
        // The button is the menu's parent, but the menu is not attached with setMenu(); the click
        // handler below pops it up at the button's lower left corner.
        menu = new QMenu(button);
        menu->addAction(QStringLiteral("یک"));
        QObject::connect(button, &QToolButton::clicked, menu,
                         [this] { menu->popup(button->mapToGlobal(QPoint(0, button->height()))); });
        window.show();
        activate();
    }

    void activate()
    {
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    QWidget window;
    QLineEdit* field = nullptr;
    QToolButton* button = nullptr;
    QMenu* menu = nullptr;
};

TEST_F(FocusReturnTest, EscOnAMenuPutsTheFocusOnTheButtonItDropsFrom)
{
    struct Case
    {
        const char* name;
        bool byKeyboard;
    };
    for (const Case& c : {Case{"opened with Space", true}, Case{"opened with a click", false}}) {
        SCOPED_TRACE(c.name);
        // Each round starts from the field, so focus left on the button by the round before cannot
        // satisfy the check.
        field->setFocus(Qt::OtherFocusReason);
        if (c.byKeyboard) {
            button->setFocus(Qt::TabFocusReason);
            QTest::keyClick(button, Qt::Key_Space);
        } else {
            // The field keeps the focus through the click, so here the focus has to move to the
            // button, not merely return to where it was.
            QTest::mouseClick(button, Qt::LeftButton);
        }
        ASSERT_TRUE(menu->isVisible());
        QTest::keyClick(menu, Qt::Key_Escape);
        processEvents();
        ASSERT_FALSE(menu->isVisible());
        // The window manager's part: the offscreen platform gives the window no focus back.
        activate();
        processEvents();
        EXPECT_EQ(QApplication::focusWidget(), button);
    }
}

// A form of two fields and a save button, as a page holds them, and a second window standing in
// for a file dialog opened over it.
class FocusBackWhenEnabledTest : public ::testing::Test
{
protected:
    FocusBackWhenEnabledTest()
    {
        giveFocusBackWhenEnabled(*qApp);
        window.setGeometry(100, 100, 400, 300);
        auto* layout = new QVBoxLayout(&window);
        first = new QLineEdit(&window);
        layout->addWidget(first);
        save = new QPushButton(QStringLiteral("ذخیره"), &window);
        layout->addWidget(save);
        // Stands after the button in the tab order: Qt moves the focus on to it when the focused
        // button is disabled.
        second = new QLineEdit(&window);
        layout->addWidget(second);
        window.show();
        activate(&window);
    }

    static void activate(QWidget* which)
    {
        which->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(which));
        processEvents();
    }

    QWidget window;
    QLineEdit* first = nullptr;
    QPushButton* save = nullptr;
    QLineEdit* second = nullptr;
};

TEST_F(FocusBackWhenEnabledTest, ABusyButtonTakesTheFocusBackUnlessTheUserMovedIt)
{
    enum class Meanwhile { nothing, dialogOverTheWindow, userTabbedOn };
    struct Case
    {
        const char* name;
        Meanwhile meanwhile;
        bool focusBackOnSave;
    };
    for (const Case& c : {Case{"busy in place", Meanwhile::nothing, true},
                          Case{"busy behind a dialog", Meanwhile::dialogOverTheWindow, true},
                          Case{"the user went on", Meanwhile::userTabbedOn, false}}) {
        SCOPED_TRACE(c.name);
        // The rounds share one form, so each begins with the button enabled and focused.
        save->setEnabled(true);
        activate(&window);
        save->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), save);

        // A separate window without a parent, shown in the dialog case only.
        QWidget dialog;
        if (c.meanwhile == Meanwhile::dialogOverTheWindow) {
            dialog.setGeometry(150, 150, 200, 100);
            dialog.show();
            activate(&dialog);
        }
        // In the dialog case the button is no longer the application's focus widget here, only the
        // one its own window remembers.
        save->setEnabled(false);
        processEvents();
        // The user goes to `first`, not to `second`, where Qt itself puts the focus; so a move by
        // the user differs from Qt's own.
        if (c.meanwhile == Meanwhile::userTabbedOn)
            first->setFocus(Qt::BacktabFocusReason);
        if (c.meanwhile == Meanwhile::dialogOverTheWindow) {
            dialog.hide();
            activate(&window);
        }
        // The focus returns on this change, so the window has to be active again by now.
        save->setEnabled(true);
        processEvents();

        if (c.focusBackOnSave)
            EXPECT_EQ(QApplication::focusWidget(), save);
        else
            EXPECT_EQ(QApplication::focusWidget(), first);
    }
}

} // namespace
} // namespace orvane
