/*
 * Checks dialogs and sheets that are opened as coroutines: the modal is up when the call returns,
 * and its task completes with the value it is closed with, or with nothing when it is dismissed or
 * its page or window goes away. Each modal is a top-level QDialog that covers the window under it
 * and holds a centred or bottom panel; one opened from a modal is its child. The fixture finds
 * these parts by object name, the last visible overlay being the top one. The window width from
 * which sheets become dialogs is a global setting, so whatever sets it has to clear it again.
 */
#include "platform/ui/modal.h"

#include "platform/testing/sync_await.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QStackedWidget>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <cmath>

#include <memory>

namespace orvane {
namespace {

using testing::processEvents;
using testing::syncAwait;

// Content with a field and two buttons: "ok" closes with 42, "cancel" closes with nothing.
QWidget* content(ModalCloser<int> closer)
{
    auto* widget = new QWidget;
    auto* layout = new QVBoxLayout(widget);
    auto* field = new QLineEdit;
    field->setObjectName(QStringLiteral("field"));
    auto* ok = new QPushButton(QStringLiteral("تأیید"));
    ok->setObjectName(QStringLiteral("ok"));
    auto* cancel = new QPushButton(QStringLiteral("انصراف"));
    cancel->setObjectName(QStringLiteral("cancel"));
    // Each handler keeps its own copy of the closer, as this function has returned by the time of
    // a click.
    QObject::connect(ok, &QPushButton::clicked, [closer] { closer.close(42); });
    QObject::connect(cancel, &QPushButton::clicked, [closer] { closer.dismiss(); });
    layout->addWidget(field);
    layout->addWidget(ok);
    layout->addWidget(cancel);
    return widget;
}

// Gives each test a shown window of 800 by 600 and the lookups for what is open over it. Sizes and
// positions expected in the tests follow from these numbers unless a test resizes the window.
class ModalTest : public ::testing::Test
{
protected:
    ModalTest()
    {
        window->setLayoutDirection(Qt::RightToLeft);
        window->setGeometry(100, 80, 800, 600);
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    // Open overlays of the window, the top one last.
    QList<QDialog*> overlays() const
    {
        QList<QDialog*> open;
        // The search is recursive and meets a parent before its children. A modal opened from a
        // modal is a child of the lower one, so it comes later in the list. Closed overlays that
        // still wait for their deletion are left out by the visibility check.
        for (QDialog* overlay : window->findChildren<QDialog*>(QStringLiteral("modal-barrier")))
            if (overlay->isVisible())
                open << overlay;
        return open;
    }
    QDialog* top() const { return overlays().isEmpty() ? nullptr : overlays().last(); }
    // Null both when no modal is open and when the top one has no such widget, so tests assert the
    // result before they rely on it.
    template<typename W> W* inTop(const QString& name) const
    {
        return top() ? top()->findChild<W*>(name) : nullptr;
    }
    // The panel of the top modal, whether it was opened as a dialog or as a sheet. A sheet shown
    // in dialog form is found here too.
    QWidget* panel() const
    {
        QWidget* dialog = inTop<QWidget>(QStringLiteral("modal-dialog"));
        return dialog ? dialog : inTop<QWidget>(QStringLiteral("modal-sheet"));
    }

    // Paints the window under the barriers in one colour.
    void fill(const QColor& color)
    {
        QPalette palette = window->palette();
        palette.setColor(QPalette::Window, color);
        window->setPalette(palette);
        window->setAutoFillBackground(true);
    }

    // On the heap, so that a test can destroy the window while a modal is open over it.
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
};

TEST_F(ModalTest, ADialogCompletesWithTheValueItIsClosedWith)
{
    auto task = showDialog<int>(window.get(), content);
    // No event loop turn is needed: the overlay exists as soon as showDialog has returned.
    QDialog* overlay = top();
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->parentWidget(), window.get());
    // The barrier covers the window; the dialog sits in its middle.
    EXPECT_EQ(overlay->geometry(), QRect(window->mapToGlobal(QPoint(0, 0)), window->size()));
    ASSERT_NE(inTop<QWidget>(QStringLiteral("modal-dialog")), nullptr);
    EXPECT_EQ(panel()->geometry().center(), overlay->rect().center());
    EXPECT_EQ(panel()->width(), 560);
    EXPECT_FALSE(task.isReady());

    QTest::mouseClick(inTop<QPushButton>(QStringLiteral("ok")), Qt::LeftButton);
    EXPECT_EQ(syncAwait(std::move(task)), 42);
    // QCoreApplication::processEvents() does not deliver deferred deletes posted at this loop
    // level, so they are sent by hand before the check that no dialog is left under the window.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window->findChildren<QDialog*>().isEmpty());
}

// The window under a modal takes no input: what the window system still sends it (keys typed
// before it activates the modal's window, a click) reaches nothing of it, and its keys are
// typed into the modal, in order; over a modal opened from a modal, into the top one.
TEST_F(ModalTest, TheWindowUnderTakesNoInputAndItsKeysGoToTheTopModal)
{
    auto* under = new QLineEdit(window.get());
    under->setObjectName(QStringLiteral("under"));
    under->setGeometry(10, 10, 200, 30);
    // Children added to a window that is already shown stay hidden until they are shown
    // themselves.
    under->show();
    auto* button = new QPushButton(QStringLiteral("زیر"), window.get());
    button->setGeometry(10, 60, 200, 30);
    button->show();
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&clicks] { ++clicks; });
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    under->setFocus();
    // Sends keys to a given platform window, as the window system does, instead of to a widget.
    // That way a key can arrive at a window that should no longer take it.
    const auto type = [](QWindow* to, const QString& letters) {
        for (const QChar letter : letters) {
            // Works for the lowercase letters a to z: 'c' gives Key_A + 2, which is Key_C.
            const int key = Qt::Key_A + (letter.unicode() - 'a');
            qt_handleKeyEvent(to, QEvent::KeyPress, key, Qt::NoModifier, QString(letter));
            qt_handleKeyEvent(to, QEvent::KeyRelease, key, Qt::NoModifier, QString(letter));
        }
    };

    auto first = showDialog<int>(window.get(), content);
    // Before the window system has activated the modal's window.
    type(window->windowHandle(), QStringLiteral("ab"));
    // Aimed at the middle of the button under the barrier; if the window still took input,
    // `clicks` would become 1.
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, button->geometry().center());
    processEvents();
    type(window->windowHandle(), QStringLiteral("c"));
    ASSERT_NE(inTop<QLineEdit>(QStringLiteral("field")), nullptr);
    EXPECT_EQ(inTop<QLineEdit>(QStringLiteral("field"))->text(), QStringLiteral("abc"));
    EXPECT_EQ(under->text(), QString());
    EXPECT_EQ(clicks, 0);

    QDialog* lower = top();
    auto second = showDialog<int>(lower, content);
    ASSERT_NE(top(), lower);
    // One key goes to the lower modal and one to the window. Both have to end up in the top field
    // in the order sent, giving "de".
    type(lower->windowHandle(), QStringLiteral("d"));
    type(window->windowHandle(), QStringLiteral("e"));
    processEvents();
    EXPECT_EQ(inTop<QLineEdit>(QStringLiteral("field"))->text(), QStringLiteral("de"));
    EXPECT_EQ(lower->findChild<QLineEdit*>(QStringLiteral("field"))->text(), QStringLiteral("abc"));
    EXPECT_EQ(under->text(), QString());

    // The upper modal is closed first, because closing the lower one would end it as well.
    top()->reject();
    syncAwait(std::move(second));
    top()->reject();
    syncAwait(std::move(first));
    // Closed, the window takes its own keys again.
    type(window->windowHandle(), QStringLiteral("f"));
    processEvents();
    EXPECT_EQ(under->text(), QStringLiteral("f"));
}

// A shortcut of the window under (the way back on Esc) does not fire while a modal is open over
// it, whether the key came before the window system activated the modal or while the window
// under is still the active one: the key is the modal's, and Esc closes it with nothing.
TEST_F(ModalTest, TheWindowUndersShortcutsGiveTheirKeysToTheTopModal)
{
    int backs = 0;
    auto* back = new QShortcut(QKeySequence(Qt::Key_Escape), window.get(), nullptr, nullptr,
                               Qt::WindowShortcut);
    QObject::connect(back, &QShortcut::activated, [&backs] { ++backs; });
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));

    struct Case
    {
        const char* name;
        // The two cases differ in where Esc enters: at the platform window under the modal, or at
        // the modal's focused widget.
        void (*press)(QWidget* window, QDialog* modal);
    };
    for (const Case& c : {
             Case{"sent to the window under",
                  [](QWidget* under, QDialog*) {
                      qt_handleKeyEvent(under->windowHandle(), QEvent::KeyPress, Qt::Key_Escape,
                                        Qt::NoModifier);
                      qt_handleKeyEvent(under->windowHandle(), QEvent::KeyRelease, Qt::Key_Escape,
                                        Qt::NoModifier);
                  }},
             Case{"typed in the modal",
                  [](QWidget*, QDialog* modal) {
                      QTest::keyClick(modal->focusWidget(), Qt::Key_Escape);
                  }},
         }) {
        SCOPED_TRACE(c.name);
        auto task = showDialog<int>(window.get(), content);
        ASSERT_NE(top(), nullptr);
        ASSERT_NE(top()->focusWidget(), nullptr);
        c.press(window.get(), top());
        processEvents();
        // Asserted before the await, so a modal that stayed open fails with this message instead
        // of being waited for.
        ASSERT_TRUE(task.isReady()) << "Esc did not reach the modal";
        EXPECT_EQ(syncAwait(std::move(task)), std::nullopt);
        // Counted over all rounds: the window's shortcut must not have fired even once so far.
        EXPECT_EQ(backs, 0);
    }
    // With no modal open, the window's own shortcut fires again.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QTest::keyClick(window.get(), Qt::Key_Escape);
    EXPECT_EQ(backs, 1);
}

TEST_F(ModalTest, TheFirstCloseWins)
{
    // Keeps the closer outside the content, so it can be called without a click. It is optional
    // because there is no closer until the builder runs.
    std::optional<ModalCloser<int>> closer;
    auto task = showDialog<int>(window.get(), [&](ModalCloser<int> c) {
        closer = c;
        return new QWidget;
    });
    ASSERT_TRUE(closer->isOpen());
    closer->close(1);
    closer->close(2);
    closer->dismiss();
    // The state changes within the first call, before any turn of the event loop; the two later
    // calls find the modal closed and change nothing.
    EXPECT_FALSE(closer->isOpen());
    EXPECT_EQ(syncAwait(std::move(task)), 1);
}

// This sheet is dismissed by its own content through the closer, and the caller sees the same
// empty result as after Esc.
TEST_F(ModalTest, TheContentMayDismissIt)
{
    auto task = showSheet<int>(window.get(), content);
    QTest::mouseClick(inTop<QPushButton>(QStringLiteral("cancel")), Qt::LeftButton);
    EXPECT_EQ(syncAwait(std::move(task)), std::nullopt);
}

enum class Kind { dialog, sheet };
enum class Gesture { escape, barrierTap, panelTap, enter, longDrag, shortDrag };

// One gesture on one kind of modal, with the options it is opened with and whether it should
// close.
struct DismissCase
{
    const char* name;
    Kind kind;
    Gesture gesture;
    bool barrierDismissible;
    // Passed on for sheets only; for a dialog the value has no effect.
    bool dragDismissible;
    bool closes; // with nothing
};

class ModalDismissTest : public ModalTest, public ::testing::WithParamInterface<DismissCase>
{
};

TEST_P(ModalDismissTest, ClosesWithNothingOnlyWhereAllowed)
{
    const DismissCase& c = GetParam();
    auto task =
        c.kind == Kind::dialog
            ? showDialog<int>(window.get(), content, {.barrierDismissible = c.barrierDismissible})
            : showSheet<int>(window.get(), content,
                             {.barrierDismissible = c.barrierDismissible,
                              .dragDismissible = c.dragDismissible});
    QDialog* overlay = top();
    ASSERT_NE(overlay, nullptr);
    QWidget* field = inTop<QWidget>(QStringLiteral("field"));
    QWidget* handle = inTop<QWidget>(QStringLiteral("sheet-drag-handle"));
    // Horizontally in the middle of the handle and 14 below its top. Without a handle x is 0, and
    // the point is not used.
    const QPoint grip(handle ? handle->width() / 2 : 0, 14);
    // Taken before the gesture, so that a refused or short drag can be seen to leave the panel
    // where it was.
    const int restingTop = panel()->y();

    switch (c.gesture) {
    case Gesture::escape:
        // From the focused field, as a user would press it.
        QTest::keyClick(field, Qt::Key_Escape);
        break;
    case Gesture::enter:
        // An ordinary QDialog would answer Enter by pressing an auto-default button, here "ok",
        // and close with 42. The modal has to stay open instead.
        QTest::keyClick(field, Qt::Key_Return);
        break;
    case Gesture::barrierTap:
        // This point is well off the panel: in a window 800 wide, a centred dialog of 560 begins
        // at x = 120 and a sheet of 640 at x = 80.
        QTest::mouseClick(overlay, Qt::LeftButton, {}, QPoint(5, 5));
        break;
    case Gesture::panelTap:
        // Just 3 below the panel's top edge: a tap this near to the barrier still belongs to the
        // panel.
        QTest::mouseClick(panel(), Qt::LeftButton, {}, QPoint(panel()->width() / 2, 3));
        break;
    case Gesture::longDrag:
    case Gesture::shortDrag: {
        ASSERT_NE(handle, nullptr);
        // The long drag moves by the panel's whole height, the short one by 10, so neither is
        // close to a limit between closing and snapping back.
        const int distance = c.gesture == Gesture::longDrag ? panel()->height() : 10;
        QTest::mousePress(handle, Qt::LeftButton, {}, grip);
        QTest::mouseMove(handle, grip + QPoint(0, distance));
        // The sheet follows the handle while it is dragged, where dragging is allowed.
        EXPECT_EQ(panel()->y(), restingTop + (c.dragDismissible ? distance : 0));
        QTest::mouseRelease(handle, Qt::LeftButton, {}, grip + QPoint(0, distance));
        break;
    }
    }
    // Lets a close that was put off to a later turn happen before the modal is judged to be still
    // open.
    processEvents();

    if (c.closes) {
        EXPECT_EQ(syncAwait(std::move(task)), std::nullopt);
        return;
    }
    ASSERT_FALSE(task.isReady());
    ASSERT_EQ(top(), overlay);
    // After a short drag this shows that the panel has gone back up to its resting place.
    EXPECT_EQ(panel()->y(), restingTop);
    // A modal that withstood the gesture has to go on working: its button still closes it with 42.
    QTest::mouseClick(inTop<QPushButton>(QStringLiteral("ok")), Qt::LeftButton);
    EXPECT_EQ(syncAwait(std::move(task)), 42);
}

INSTANTIATE_TEST_SUITE_P(
    Gestures, ModalDismissTest,
    ::testing::Values(
        DismissCase{"escapeClosesAnUndismissibleDialog", Kind::dialog, Gesture::escape, false,
                    false, true},
        DismissCase{"escapeClosesASheet", Kind::sheet, Gesture::escape, true, true, true},
        DismissCase{"barrierTapClosesADialog", Kind::dialog, Gesture::barrierTap, true, false,
                    true},
        DismissCase{"barrierTapKeepsAnUndismissibleDialog", Kind::dialog, Gesture::barrierTap,
                    false, false, false},
        DismissCase{"barrierTapClosesASheet", Kind::sheet, Gesture::barrierTap, true, true, true},
        DismissCase{"barrierTapKeepsAnUndismissibleSheet", Kind::sheet, Gesture::barrierTap, false,
                    true, false},
        DismissCase{"tapOnTheDialogKeepsIt", Kind::dialog, Gesture::panelTap, true, false, false},
        DismissCase{"tapOnTheSheetKeepsIt", Kind::sheet, Gesture::panelTap, true, true, false},
        DismissCase{"enterIsLeftToTheContent", Kind::dialog, Gesture::enter, true, false, false},
        DismissCase{"longDragClosesASheet", Kind::sheet, Gesture::longDrag, true, true, true},
        DismissCase{"shortDragSnapsBack", Kind::sheet, Gesture::shortDrag, true, true, false},
        DismissCase{"noDragWhereNotAllowed", Kind::sheet, Gesture::longDrag, true, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A window size and sheet options, with the panel size they should lead to.
struct SheetSizeCase
{
    const char* name;
    QSize window;
    SheetOptions options;
    int width;
    std::optional<int> height; // none: the content's own height
};

class SheetSizeTest : public ModalTest, public ::testing::WithParamInterface<SheetSizeCase>
{
};

TEST_P(SheetSizeTest, RisesFromTheBottomEdgeAtMostItsMaxWidth)
{
    const SheetSizeCase& c = GetParam();
    // Resized and settled before the sheet opens, so its first layout already uses the new size.
    window->resize(c.window);
    processEvents();
    auto task = showSheet<int>(window.get(), content, c.options);
    QWidget* sheet = panel();
    ASSERT_NE(sheet, nullptr);
    ASSERT_NE(inTop<QWidget>(QStringLiteral("sheet-drag-handle")), nullptr);
    EXPECT_EQ(sheet->width(), c.width);
    EXPECT_EQ(sheet->geometry().center().x(), top()->rect().center().x());
    // The sheet touches the bottom edge exactly, whatever its width or height.
    EXPECT_EQ(sheet->geometry().bottom(), top()->rect().bottom());
    if (c.height)
        EXPECT_EQ(sheet->height(), *c.height);
    else
        EXPECT_EQ(sheet->height(), sheet->sizeHint().height());
    top()->reject();
    EXPECT_EQ(syncAwait(std::move(task)), std::nullopt);
}

// The default maximum is 640: a window of 800 gives 640, one of 500 gives 500, the full width. A
// maximum of 920 fits into 1000. A height factor of 0.7 in a window 600 high gives 420.
INSTANTIATE_TEST_SUITE_P(
    Sizes, SheetSizeTest,
    ::testing::Values(
        SheetSizeCase{"wideWindow", {800, 600}, {}, 640, std::nullopt},
        SheetSizeCase{"narrowWindow", {500, 600}, {}, 500, std::nullopt},
        SheetSizeCase{"ownMaxWidth", {1000, 600}, {.maxWidth = 920}, 920, std::nullopt},
        SheetSizeCase{"partOfTheHeight", {800, 600}, {.heightFactor = 0.7}, 640, 420}),
    [](const auto& info) { return std::string(info.param.name); });

// Sheets follow the window's width: bottom sheets on narrow windows, centred dialogs of the
// sheet's width from the set width on.
struct SheetFormCase
{
    const char* name;
    // The window width from which a sheet is shown as a dialog; with none it stays a bottom sheet
    // at every width.
    std::optional<int> dialogFrom;
    int windowWidth;
    bool asDialog;
};

class SheetFormTest : public ModalTest, public ::testing::WithParamInterface<SheetFormCase>
{
protected:
    // The width is global, and the destructor also runs when a failed ASSERT_ has ended the test
    // early, so the next test starts without it.
    ~SheetFormTest() override { setSheetDialogMinWindowWidth(std::nullopt); }
};

TEST_P(SheetFormTest, IsACentredDialogOnWideWindowsAndABottomSheetOnNarrowOnes)
{
    const SheetFormCase& c = GetParam();
    // Set before the sheet opens, as its form depends on it.
    setSheetDialogMinWindowWidth(c.dialogFrom);
    window->resize(c.windowWidth, 600);
    processEvents();
    auto task = showSheet<int>(window.get(), content);
    QWidget* sheet = panel();
    ASSERT_NE(sheet, nullptr);
    QWidget* handle = inTop<QWidget>(QStringLiteral("sheet-drag-handle"));
    ASSERT_NE(handle, nullptr);
    // A dialog keeps 40 from the window's sides.
    EXPECT_EQ(sheet->width(), std::min(640, c.asDialog ? c.windowWidth - 80 : c.windowWidth));
    EXPECT_EQ(sheet->geometry().center().x(), top()->rect().center().x());
    if (c.asDialog) {
        EXPECT_EQ(sheet->geometry().center(), top()->rect().center());
        EXPECT_LT(sheet->geometry().bottom(), top()->rect().bottom());
        // The dialog form keeps the handle widget and merely hides it, so the lookup above
        // succeeds in both forms.
        EXPECT_FALSE(handle->isVisible());
    } else {
        EXPECT_EQ(sheet->geometry().bottom(), top()->rect().bottom());
        EXPECT_TRUE(handle->isVisible());
    }
    top()->reject();
    EXPECT_EQ(syncAwait(std::move(task)), std::nullopt);
}

// The limit itself counts as wide: 599 gives a sheet of 599, while 600 gives a dialog of min(640,
// 600 - 80) = 520. At 1280 the dialog reaches the full 640, and without a limit the same window
// gets a bottom sheet of 640.
INSTANTIATE_TEST_SUITE_P(Widths, SheetFormTest,
                         ::testing::Values(SheetFormCase{"compactWindow", 600, 599, false},
                                           SheetFormCase{"mediumWindow", 600, 600, true},
                                           SheetFormCase{"expandedWindow", 600, 1280, true},
                                           SheetFormCase{"alwaysASheetWithoutAWidth", std::nullopt,
                                                         1280, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The sheet opens in dialog form at 800 and has to turn into a bottom sheet while open, when the
// window shrinks to 500 and so passes the limit of 600.
TEST_F(ModalTest, ASheetChangesItsFormWhenTheWindowCrossesTheWidth)
{
    setSheetDialogMinWindowWidth(600);
    window->resize(800, 600);
    processEvents();
    auto task = showSheet<int>(window.get(), content);
    EXPECT_EQ(panel()->geometry().center(), top()->rect().center());

    window->resize(500, 600);
    processEvents();
    EXPECT_EQ(panel()->geometry().bottom(), top()->rect().bottom());
    EXPECT_EQ(panel()->width(), 500);
    EXPECT_TRUE(inTop<QWidget>(QStringLiteral("sheet-drag-handle"))->isVisible());
    // ModalTest does not clear the global width, so the test does it here.
    setSheetDialogMinWindowWidth(std::nullopt);
    top()->reject();
    syncAwait(std::move(task));
}

// A button and a read-only field come before the editable one in the layout. Neither may take the
// focus, which belongs to the first field that can be typed in.
TEST_F(ModalTest, TheFirstFieldHasTheFocusWhenItOpens)
{
    auto task = showDialog<int>(window.get(), [](ModalCloser<int> closer) {
        auto* widget = new QWidget;
        auto* layout = new QVBoxLayout(widget);
        auto* readOnly = new QLineEdit(QStringLiteral("۰۹۱۲"));
        readOnly->setReadOnly(true);
        layout->addWidget(new QPushButton(QStringLiteral("راهنما")));
        layout->addWidget(readOnly);
        layout->addWidget(content(closer));
        return widget;
    });
    processEvents();
    ASSERT_NE(top(), nullptr);
    EXPECT_EQ(top()->focusWidget(), inTop<QWidget>(QStringLiteral("field")));
    top()->reject();
    syncAwait(std::move(task));
}

// A window with two pages in a stack, as a router shows them; modals open from the first.
class ModalOwnerTest : public ModalTest
{
protected:
    ModalOwnerTest()
    {
        auto* layout = new QVBoxLayout(window.get());
        layout->addWidget(pages);
        first->setObjectName(QStringLiteral("first"));
        auto* firstLayout = new QVBoxLayout(first);
        opener = new QPushButton(QStringLiteral("باز کردن"), first);
        firstLayout->addWidget(opener);
        // The first page added to a QStackedWidget becomes the current one, so the opener is on
        // the visible page.
        pages->addWidget(first);
        pages->addWidget(second);
        processEvents();
    }

    // The constructor puts the stack into the window's layout and both pages into the stack, so
    // the window owns them all.
    QStackedWidget* pages = new QStackedWidget;
    QWidget* first = new QWidget;
    QWidget* second = new QWidget;
    QPushButton* opener = nullptr;
};

// The ways the place a modal was opened from can go: another page covers it, the page is taken out
// and deleted later, the page is deleted at once, or just the opener is deleted while its page
// stays.
enum class PageExit { covered, popped, deleted, openerDeleted };

class ModalPageExitTest : public ModalOwnerTest, public ::testing::WithParamInterface<PageExit>
{
};

TEST_P(ModalPageExitTest, ClosesWithNothingWhenItsPageLeaves)
{
    auto sheetTask = showSheet<int>(opener, content);
    // Opened from inside the sheet, so it is tied to the page only through the sheet. Both have to
    // end when the page leaves.
    auto dialogTask = showDialog<int>(inTop<QWidget>(QStringLiteral("field")), content);
    ASSERT_EQ(overlays().size(), 2);

    switch (GetParam()) {
    case PageExit::covered:
        // A stacked widget hides the old page when another becomes current; nothing is deleted
        // here.
        pages->setCurrentWidget(second);
        break;
    case PageExit::popped: // as the router drops a page
        // removeWidget() takes the page out of the stack without deleting it, so it is hidden and
        // deleted separately.
        pages->removeWidget(first);
        first->hide();
        first->deleteLater();
        break;
    case PageExit::deleted:
        delete first;
        break;
    case PageExit::openerDeleted:
        delete opener;
        break;
    }
    EXPECT_EQ(syncAwait(std::move(sheetTask)), std::nullopt);
    EXPECT_EQ(syncAwait(std::move(dialogTask)), std::nullopt);
    processEvents();
    EXPECT_TRUE(overlays().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Exits, ModalPageExitTest,
                         ::testing::Values(PageExit::covered, PageExit::popped, PageExit::deleted,
                                           PageExit::openerDeleted));

TEST_F(ModalOwnerTest, StaysWhileItsPageStaysShown)
{
    auto task = showSheet<int>(opener, content);
    QDialog* overlay = top();
    // Another page hidden, and the opener's page hidden and shown again in one turn.
    second->hide();
    first->hide();
    // The page is visible again before the event loop turns, so a hide this short must not count
    // as leaving.
    first->show();
    // Gives a close that might have been put off its chance to happen; without it the next check
    // could pass too early.
    processEvents();
    ASSERT_FALSE(task.isReady());
    EXPECT_EQ(top(), overlay);
    QTest::mouseClick(inTop<QPushButton>(QStringLiteral("ok")), Qt::LeftButton);
    EXPECT_EQ(syncAwait(std::move(task)), 42);
}

TEST_F(ModalTest, TheBarrierFollowsTheWindow)
{
    auto task = showDialog<int>(window.get(), content);
    // Both position and size change, so the barrier has to follow a move as well as a resize, and
    // the panel has to be centred anew.
    window->setGeometry(150, 120, 640, 480);
    processEvents();
    EXPECT_EQ(top()->geometry(), QRect(window->mapToGlobal(QPoint(0, 0)), QSize(640, 480)));
    EXPECT_EQ(panel()->geometry().center(), top()->rect().center());
    top()->reject();
    syncAwait(std::move(task));
}

// Without a compositor a translucent window shows black wherever it lets the window under it
// through: each barrier paints what is under it itself, dimmed, and keeps up with its changes.
// The window under repaints as a modal opens over it (its focus leaves): the barrier shows that
// picture on the next turn, not after the while that gathers a run of repaints.
// A sheet shown as a dialog has rounded corners: content that paints its own square background
// (a scrolling area's viewport) stays inside them instead of poking out past the rounding.
TEST_F(ModalTest, ASheetShownAsADialogKeepsItsContentInsideItsRoundedCorners)
{
    setSheetDialogMinWindowWidth(600);
    fill(Qt::white);
    window->resize(800, 600);
    processEvents();
    auto task = showSheet<int>(window.get(), [](ModalCloser<int> closer) {
        QWidget* inner = content(std::move(closer));
        // Makes the content fill its whole rectangle, square corners included, as a viewport does.
        inner->setAutoFillBackground(true);
        QPalette palette = inner->palette();
        palette.setColor(QPalette::Window, Qt::red);
        inner->setPalette(palette);
        return inner;
    });
    processEvents();
    QWidget* sheet = panel();
    ASSERT_NE(sheet, nullptr);
    // The field's layout made the content widget its parent, so this is the widget with the square
    // background.
    QWidget* inner = inTop<QWidget>(QStringLiteral("field"))->parentWidget();
    // The content's four corners, one pixel in: none of them past the panel's rounding.
    const QRect box(inner->mapTo(top(), QPoint(0, 0)), inner->size());
    for (const QPoint corner :
         {box.topLeft() + QPoint(1, 1), box.topRight() + QPoint(-1, 1),
          box.bottomLeft() + QPoint(1, -1), box.bottomRight() + QPoint(-1, -1)}) {
        SCOPED_TRACE(std::to_string(corner.x()) + ", " + std::to_string(corner.y()));
        const QRect outer = sheet->geometry();
        // Distances from the corner to the nearest vertical and horizontal side of the panel,
        // which works for all four corners alike.
        const int dx = std::min(corner.x() - outer.left(), outer.right() - corner.x());
        const int dy = std::min(corner.y() - outer.top(), outer.bottom() - corner.y());
        // Inside the circle of radius 28 at the panel's corner, or beside it.
        const int radius = 28;
        // From 28 on along either axis the point is past the curve. Nearer than that, the pixel's
        // centre (the 0.5) has to lie within the circle: at 8 and 8, hypot(19.5, 19.5) is about
        // 27.6 and inside; at 7 and 7, hypot(20.5, 20.5) is about 29 and outside.
        const bool insideTheRounding = dx >= radius || dy >= radius ||
                                       std::hypot(radius - dx - 0.5, radius - dy - 0.5) <= radius;
        EXPECT_TRUE(insideTheRounding) << dx << ", " << dy;
    }
    top()->reject();
    syncAwait(std::move(task));
    setSheetDialogMinWindowWidth(std::nullopt);
}

TEST_F(ModalTest, TheFirstRepaintUnderABarrierShowsOnTheNextTurn)
{
    // White is painted and settled first, so the barrier opens over a known picture that differs
    // from the next one.
    fill(Qt::white);
    processEvents();
    auto task = showDialog<int>(window.get(), content);
    ASSERT_NE(top(), nullptr);
    fill(Qt::blue);
    processEvents();
    // A point near the corner shows the barrier alone, away from the centred panel.
    const QColor seen = top()->grab().toImage().pixelColor(3, 3);
    // One barrier dims 255 to about 117. The old white would therefore still show a red of about
    // 117, while the new blue shows almost no red and a blue of about 117.
    EXPECT_LT(seen.red(), 10);
    EXPECT_GT(seen.blue(), 100);
    top()->reject();
    syncAwait(std::move(task));
}

TEST_F(ModalTest, TheBarrierIsAnOpaqueWindowShowingTheWindowUnderItDimmed)
{
    fill(Qt::white);
    auto sheetTask = showSheet<int>(window.get(), content);
    // Opened from the sheet, so there are two barriers and the window's colour is dimmed twice.
    auto dialogTask = showDialog<int>(inTop<QWidget>(QStringLiteral("field")), content);
    processEvents();
    ASSERT_EQ(overlays().size(), 2);
    // Looks at every visible top-level window, the fixture's own included: none may rely on
    // translucency.
    for (QWidget* shown : QApplication::topLevelWidgets()) {
        if (shown->isVisible())
            EXPECT_FALSE(shown->testAttribute(Qt::WA_TranslucentBackground))
                << shown->objectName().toStdString();
    }
    // Away from the panels: what the two barriers show of the window.
    const auto corner = [this] { return top()->grab().toImage().pixelColor(3, 3); };
    // 255 dimmed twice by a barrier of alpha 138: 255 * (117 / 255)^2.
    constexpr int kTwiceDimmed = 54;
    QColor seen = corner();
    EXPECT_EQ(seen.alpha(), 255);
    // A few steps of tolerance allow for the rounding in each of the two dimmings.
    EXPECT_NEAR(seen.red(), kTwiceDimmed, 3);
    EXPECT_NEAR(seen.blue(), kTwiceDimmed, 3);

    fill(Qt::blue);
    // The change has to pass through the lower barrier before the upper one can show it, so it
    // gets up to 3 seconds here and not a single turn.
    EXPECT_TRUE(QTest::qWaitFor([&] { return corner().red() < 10; }, 3000));
    seen = corner();
    EXPECT_EQ(seen.alpha(), 255);
    EXPECT_NEAR(seen.blue(), kTwiceDimmed, 3);

    top()->reject();
    syncAwait(std::move(dialogTask));
    top()->reject();
    syncAwait(std::move(sheetTask));
}

TEST_F(ModalTest, AModalFromAModalGoesOverItAndEscapeClosesOnlyTheTop)
{
    auto sheetTask = showSheet<int>(window.get(), content);
    QDialog* sheet = top();
    // Opened from a widget inside the sheet, as its content would.
    auto dialogTask = showDialog<int>(inTop<QWidget>(QStringLiteral("field")), content);
    QDialog* dialog = top();
    ASSERT_NE(dialog, sheet);
    // The parent is the sheet's overlay, not the window; this puts the dialog over the sheet.
    EXPECT_EQ(dialog->parentWidget(), sheet);
    EXPECT_EQ(dialog->geometry(), sheet->geometry());

    QTest::keyClick(dialog->findChild<QWidget*>(QStringLiteral("field")), Qt::Key_Escape);
    EXPECT_EQ(syncAwait(std::move(dialogTask)), std::nullopt);
    EXPECT_FALSE(sheetTask.isReady());
    EXPECT_EQ(top(), sheet);

    // With the dialog closed the sheet is the top one again, so this finds the sheet's own button.
    QTest::mouseClick(inTop<QPushButton>(QStringLiteral("ok")), Qt::LeftButton);
    EXPECT_EQ(syncAwait(std::move(sheetTask)), 42);
}

TEST_F(ModalTest, ClosingAModalEndsTheOnesOverIt)
{
    auto sheetTask = showSheet<int>(window.get(), content);
    QDialog* sheet = top();
    auto dialogTask = showDialog<int>(inTop<QWidget>(QStringLiteral("field")), content);
    // The click is sent straight to a button that the dialog covers, so the sheet closes with 42
    // while the dialog is still open.
    QTest::mouseClick(sheet->findChild<QPushButton*>(QStringLiteral("ok")), Qt::LeftButton);
    EXPECT_EQ(syncAwait(std::move(sheetTask)), 42);
    // The dialog's caller gets nothing, not the value of the sheet below it.
    EXPECT_EQ(syncAwait(std::move(dialogTask)), std::nullopt);
}

TEST_F(ModalTest, CompletesWithNothingWhenTheWindowGoesAway)
{
    auto task = showDialog<int>(window.get(), content);
    // The overlay is a child of the window and is destroyed with it; the waiting caller still has
    // to be resumed, or it would stay suspended for good.
    window.reset();
    EXPECT_EQ(syncAwait(std::move(task)), std::nullopt);
}

// With no window to cover, the task is ready on return and the builder is not called, so no
// content is created that nobody would own.
TEST_F(ModalTest, WithoutAWindowCompletesWithNothingAtOnce)
{
    int built = 0;
    auto task = showDialog<int>(nullptr, [&](ModalCloser<int> closer) {
        ++built;
        return content(closer);
    });
    ASSERT_TRUE(task.isReady());
    EXPECT_EQ(built, 0);
    EXPECT_EQ(syncAwait(std::move(task)), std::nullopt);
}

TEST_F(ModalTest, ResumesTheCallerOutsideTheDialogsOwnHandlers)
{
    bool resumedInsideClick = false;
    bool clicking = false;
    // What it needs comes as parameters: a temporary closure is gone once the caller suspends.
    auto caller = [](QWidget* parent, const bool* clicking,
                     bool* resumedInsideClick) -> QCoro::Task<std::optional<int>> {
        auto result = co_await showDialog<int>(parent, content);
        *resumedInsideClick = *clicking;
        co_return result;
    }(window.get(), &clicking, &resumedInsideClick);
    // True exactly while the click is being handled. If close() resumed the caller directly, the
    // caller would read true here; it has to be resumed after the handlers have returned, since it
    // may then delete widgets they still use.
    clicking = true;
    QTest::mouseClick(inTop<QPushButton>(QStringLiteral("ok")), Qt::LeftButton);
    clicking = false;
    EXPECT_EQ(syncAwait(std::move(caller)), 42);
    EXPECT_FALSE(resumedInsideClick);
}

// Where the focus lands when a dialog or a page opens.
TEST(OpeningFocusTest, TakesTheFirstEditableFieldElseTheShownDefaultButton)
{
    struct Case
    {
        const char* name;
        bool fieldReadOnly;
        bool fieldEnabled;
        bool buttonDefault;
        bool buttonHidden;
        const char* expected; // object name, or empty for none
    };
    const Case cases[] = {
        {"field first", false, true, true, false, "field"},
        {"read-only field", true, true, true, false, "ok"},
        {"disabled field", false, false, true, false, "ok"},
        {"no default button", true, true, false, false, ""},
        {"hidden default button", true, true, true, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The page itself is not shown, so visibility on screen cannot decide: a button counts as
        // hidden only if it was hidden explicitly.
        QWidget page;
        auto* layout = new QVBoxLayout(&page);
        auto* ok = new QPushButton(QStringLiteral("تأیید"));
        ok->setObjectName(QStringLiteral("ok"));
        ok->setDefault(c.buttonDefault);
        ok->setHidden(c.buttonHidden);
        auto* field = new QLineEdit;
        field->setObjectName(QStringLiteral("field"));
        field->setReadOnly(c.fieldReadOnly);
        field->setEnabled(c.fieldEnabled);
        // The button comes before the field, so the "field first" case shows that an editable
        // field wins over an earlier default button.
        layout->addWidget(ok);
        layout->addWidget(field);
        QWidget* target = openingFocusIn(&page);
        // No target is mapped to an empty string, which matches the cases that expect none.
        EXPECT_EQ(target ? target->objectName() : QString(), QString::fromLatin1(c.expected));
    }
}

} // namespace
} // namespace orvane
