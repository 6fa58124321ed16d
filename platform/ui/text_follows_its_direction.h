#pragma once

// A multi-line text field sets its lines at the edge its text starts from: Persian at the right,
// Latin at the left, and a field holding nothing that decides (empty, or only digits) at its own
// start edge. Qt's plain-text field otherwise sets every line at the left, whatever it holds.

class QApplication;
class QPlainTextEdit;

namespace orvane {

// The field follows its text from now on, through every change. Later calls do nothing.
void followTextDirection(QPlainTextEdit* field);

// Every plain-text field of `app` follows its text from when it is first shown. Later calls do
// nothing.
void textFieldsFollowTheirText(QApplication& app);

} // namespace orvane
