#pragma once

// A multi-line text field sets its lines at the edge its text starts from: Persian at the right,
// Latin at the left, and a field holding nothing that decides (empty, or only digits) at its own
// start edge. Qt's plain-text field otherwise sets every line at the left, whatever it holds.

//
// A one-line field already follows its text, but holding nothing it has no direction and Qt puts
// its caret at the left: an empty one is set at its own start edge, unless its placeholder is
// Latin (the text it asks for starts at the left) or the field was aligned on purpose.

class QApplication;
class QLineEdit;
class QPlainTextEdit;

namespace orvane {

// The field follows its text from now on, through every change. Later calls do nothing.
void followTextDirection(QPlainTextEdit* field);
void followTextDirection(QLineEdit* field);

// Every plain-text and one-line field of `app` follows its text from when it is first shown.
// Later calls do nothing.
void textFieldsFollowTheirText(QApplication& app);

} // namespace orvane
