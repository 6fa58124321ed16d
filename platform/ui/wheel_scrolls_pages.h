#pragma once

// The mouse wheel scrolls the page. A drop-down, a number or date field or a slider turns its
// value by the wheel only while it has the focus; under the pointer without it, the wheel goes
// on to the page around it, so scrolling a form never changes what it passes over.

class QApplication;

namespace orvane {

// From now on, in every window of `app`: such controls take the focus by a click or Tab, never
// by the wheel, and pass the wheel on while they do not have it. Later calls do nothing.
void wheelScrollsPastUnfocusedFields(QApplication& app);

} // namespace orvane
