#pragma once

// Enter presses the focused button as Space does. Qt lets only a dialog's push buttons take
// Enter (their autoDefault); tool buttons, check boxes and push buttons outside dialogs take
// only Space, which a keyboard user does not expect of a button.

class QApplication;

namespace orvane {

// From now on Enter and the keypad's Enter, without modifiers, click the enabled button that has
// the focus anywhere in `app`, before any shortcut on those keys. Later calls do nothing.
void pressFocusedButtonsOnEnter(QApplication& app);

} // namespace orvane
