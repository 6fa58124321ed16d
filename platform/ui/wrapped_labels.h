#pragma once

// Qt draws a wrapped line set at the right edge up to a space's width further left than the room
// it wrapped it in, so the last letters of a right-to-left line fall outside the label and are
// cut ("درخواست‌ها ر" for "درخواست‌ها را"). A wrapped label keeps that width free at its left
// edge, where such a line ends.

class QApplication;
class QLabel;

namespace orvane {

// The label keeps the room from now on, through changes of its font; a later call gives it back
// after a style's polish has reset the label's margins.
void keepRoomForLineEnds(QLabel* label);

// Every label of `app` that wraps its text when it is first shown keeps the room. Later calls do
// nothing.
void wrappedLabelsKeepTheirLineEnds(QApplication& app);

} // namespace orvane
