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
// there, so Enter or Space would act on whatever that is. Later calls do nothing.
void giveFocusBackWhenEnabled(QApplication& app);

// Focuses a page's opening field or action, scrolled into view as Tab would bring it: a long
// form's first field may start below its area's fold, behind what the page pins under it.
void focusOpening(QWidget* target);

// `page` takes the focus now, and hands it to its first field or main action (a default button)
// as soon as one is shown or enabled, unless the focus has left the page meanwhile: for a page
// whose fields or actions come only with its data, or are remade while it works.
void holdFocusUntilShown(QWidget* page);

} // namespace orvane
