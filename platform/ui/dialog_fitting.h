#pragma once

// Qt's own dialogs (the file and print dialogs) open at their own small size, where the system
// puts them: they are given room for their content inside the window they cover, centred on it,
// or on the screen when that window is smaller than they need.

#include <QSize>

class QDialog;
class QWidget;

namespace orvane {

// Resizes `dialog` to `wanted` (at least its minimum) inside the room it has and centres it
// there, keeping `growth` more height free below it for a part it may show later.
void placeInsideItsWindow(QWidget* dialog, QSize wanted, int growth = 0);

// The print dialog: as wide as the texts of its fields ask (the output file's whole path), and
// placed so that its settings, which its options button shows under it, still fit on screen.
void fitPrintDialogToContent(QDialog* dialog);

} // namespace orvane
