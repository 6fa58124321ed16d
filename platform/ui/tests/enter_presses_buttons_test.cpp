/*
 * Checks that Enter clicks the focused button exactly once and still reaches shortcuts with
 * modifiers, dialogs and menus. The fixture installs the behaviour on the application, and the
 * tests send key clicks through QTest, so focus, shortcuts and event filters all take part. Signal
 * spies count the button's clicks beside those of a competing shortcut, which shows who got the
 * key. The window has to be active and the button focused before a key is sent; showAndFocus sees
 * to both, in that order.
 */
#include "platform/ui/enter_presses_buttons.h"

#include "platform/testing/sync_await.h"
#include "platform/ui/modal.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace orvane {
namespace {

using testing::processEvents;

// One kind of button with one form of Enter. `make` is a factory because the cases are set up
// before a fixture, and so the parent window, exists.
struct EnterCase
{
    const char* name;
    std::function<QAbstractButton*(QWidget*)> make;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
};

class EnterPressesButtonsTest : public ::testing::TestWithParam<EnterCase>
{
protected:
    EnterPressesButtonsTest()
    {
        // Runs for each test on the one QApplication, so the exact click counts below also cover
        // repeated calls.
        pressFocusedButtonsOnEnter(*qApp);
        window.setGeometry(100, 100, 400, 300);
        new QVBoxLayout(&window);
    }

    // Sets the focus only once the window is known to be active, since QApplication::focusWidget()
    // and window shortcuts depend on the active window. A failed ASSERT_ leaves this helper and
    // marks the test failed, but does not itself end the calling test.
    void showAndFocus(QWidget* target)
    {
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        target->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), target);
    }

    QWidget window;
};

// The page's own Enter (a form's primary action) waits while a button has the focus.
TEST_P(EnterPressesButtonsTest, EnterClicksTheFocusedButtonOnce)
{
    const EnterCase& c = GetParam();
    QAbstractButton* button = c.make(&window);
    window.layout()->addWidget(button);
    // Bound to Key_Return, so it competes with the button in the cases that send Return; the
    // keypad's Key_Enter is a different key.
    auto* pageEnter = new QShortcut(QKeySequence(Qt::Key_Return), &window);
    QSignalSpy pageAction(pageEnter, &QShortcut::activated);
    QSignalSpy clicked(button, &QAbstractButton::clicked);
    showAndFocus(button);

    QTest::keyClick(button, c.key, c.modifiers);
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_EQ(pageAction.count(), 0);
    // One click leaves a checkable button checked; a second one would have cleared it again.
    if (button->isCheckable())
        EXPECT_TRUE(button->isChecked());

    // A disabled button loses the focus, so the key is now sent to the window; the click count has
    // to stay at one.
    button->setEnabled(false);
    QTest::keyClick(&window, c.key, c.modifiers);
    EXPECT_EQ(clicked.count(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Buttons, EnterPressesButtonsTest,
    ::testing::Values(EnterCase{"pushButton",
                                [](QWidget* parent) {
                                    return new QPushButton(QStringLiteral("فاکتور جدید"), parent);
                                },
                                Qt::Key_Return, Qt::NoModifier},
                      EnterCase{"pushButtonKeypadEnter",
                                [](QWidget* parent) {
                                    return new QPushButton(QStringLiteral("ورود"), parent);
                                },
                                Qt::Key_Enter, Qt::KeypadModifier},
                      EnterCase{"toolButton",
                                [](QWidget* parent) {
                                    auto* button = new QToolButton(parent);
                                    button->setText(QStringLiteral("فروش"));
                                    // By default a tool button takes the focus from Tab but not
                                    // from a click; StrongFocus allows both.
                                    button->setFocusPolicy(Qt::StrongFocus);
                                    return button;
                                },
                                Qt::Key_Return, Qt::NoModifier},
                      EnterCase{"checkableChip",
                                [](QWidget* parent) {
                                    auto* chip = new QPushButton(QStringLiteral("نقدی"), parent);
                                    chip->setCheckable(true);
                                    return chip;
                                },
                                Qt::Key_Return, Qt::NoModifier},
                      EnterCase{"checkBox",
                                [](QWidget* parent) {
                                    return new QCheckBox(QStringLiteral("پیش‌فرض"), parent);
                                },
                                Qt::Key_Enter, Qt::KeypadModifier}),
    [](const auto& info) { return std::string(info.param.name); });

// With the button focused, Ctrl+Enter has to fire the window's shortcut and leave the button
// alone: one activation, no click.
TEST_F(EnterPressesButtonsTest, EnterWithAModifierIsLeftToTheShortcuts)
{
    auto* button = new QPushButton(QStringLiteral("ذخیره"), &window);
    window.layout()->addWidget(button);
    auto* issue = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return), &window);
    QSignalSpy issued(issue, &QShortcut::activated);
    QSignalSpy clicked(button, &QAbstractButton::clicked);
    showAndFocus(button);

    QTest::keyClick(button, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(issued.count(), 1);
    EXPECT_EQ(clicked.count(), 0);
}

// The modal is a QDialog, which has an Enter handling of its own besides the one installed on the
// application. The press counter shows that the two do not both click the button.
TEST_F(EnterPressesButtonsTest, EnterPressesAButtonInsideADialogOnce)
{
    window.setLayoutDirection(Qt::RightToLeft);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    int presses = 0;
    auto task = showDialog<int>(&window, [&presses](ModalCloser<int> closer) {
        auto* content = new QWidget;
        auto* layout = new QVBoxLayout(content);
        auto* button = new QPushButton(QStringLiteral("تأیید"));
        button->setObjectName(QStringLiteral("ok"));
        layout->addWidget(button);
        // The closer is captured by copy, since the builder has returned long before the click
        // comes.
        QObject::connect(button, &QPushButton::clicked, [&presses, closer] {
            ++presses;
            closer.close(7);
        });
        return content;
    });
    processEvents();
    auto* ok = window.findChild<QPushButton*>(QStringLiteral("ok"));
    ASSERT_NE(ok, nullptr);
    // The button sits in the modal's own top-level window, so that window, not the fixture's, has
    // to be active.
    ok->window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(ok->window()));
    ok->setFocus(Qt::TabFocusReason);
    QTest::keyClick(ok, Qt::Key_Return);
    EXPECT_EQ(testing::syncAwait(std::move(task)), 7);
    EXPECT_EQ(presses, 1);
}

// An open menu handles Enter itself, so the key has to get through to it.
TEST_F(EnterPressesButtonsTest, EnterTriggersTheHighlightedMenuItem)
{
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto* menu = new QMenu(&window);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction* first = menu->addAction(QStringLiteral("ویرایش"));
    QAction* second = menu->addAction(QStringLiteral("حذف"));
    QSignalSpy firstTriggered(first, &QAction::triggered);
    QSignalSpy secondTriggered(second, &QAction::triggered);
    menu->popup(window.mapToGlobal(QPoint(20, 20)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    // The second item is highlighted, so a menu that simply triggered its first one would be
    // noticed.
    menu->setActiveAction(second);
    QTest::keyClick(menu, Qt::Key_Return);
    EXPECT_EQ(secondTriggered.count(), 1);
    EXPECT_EQ(firstTriggered.count(), 0);
}

} // namespace
} // namespace orvane
