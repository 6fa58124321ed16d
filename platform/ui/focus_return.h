#pragma once

// Closing a menu gives the focus back to what opened it: the control the menu belongs to (the
// button it drops from), else what had the focus when it opened. Qt gives the focus back to
// whatever the window last had focused, which after a click on a button that takes no click
// focus is the page or nothing.

class QApplication;
class QWidget;

namespace orvane {

// From now on every menu of `app` that closes puts the focus on its opener, while that is still
// shown and enabled, before any action chosen from it runs. Later calls do nothing.
void giveFocusBackOnClose(QApplication& app);

// From now on a control that loses the focus because it is disabled (a button busy with its
// work, maybe behind a file dialog) takes it back when it is enabled again, unless the user has
// put the focus somewhere else meanwhile. Qt hands the focus to the next field and leaves it
// there, so Enter or Space would act on whatever that is. A control that is remade while it has
// the focus (hidden and replaced by one of the same name, as a page's render does) hands it to
// its replacement the same way. Later calls do nothing.
void giveFocusBackWhenEnabled(QApplication& app);

// From now on a field that takes the focus other than by a click, or whose scrolling area shrinks
// while it has it (a bar pinned under the area comes with the page's data), is scrolled clear of
// the area's edges: whole, with some room around it. Later calls do nothing.
void keepFocusedFieldsInView(QApplication& app);

// `dialog` (a modal, or the system's print or file dialog) was just opened from the control that
// has the focus now: when it closes the focus goes back to that control, also when the window
// under it is not active yet. A control remade meanwhile takes it in its replacement; one that is
// gone once the dialog's answer has been applied hands it on to the next field after its place,
// or else to the next stop. `from` (the widget it was opened from) names the window whose focus
// it was when none of the application has it.
void giveFocusBackWhenClosed(QWidget* dialog, QWidget* from);

// Focuses a page's opening field or action, scrolled into view as Tab would bring it: a long
// form's first field may start below its area's fold, behind what the page pins under it.
void focusOpening(QWidget* target);

// `page` takes the focus now, and hands it to its first field or main action (a default button)
// as soon as one is shown or enabled, unless the focus has left the page meanwhile: for a page
// whose fields or actions come only with its data, or are remade while it works.
void holdFocusUntilShown(QWidget* page);

} // namespace orvane
