#pragma once

// Tab follows a page as it is read: top to bottom, and along each row from its start edge (the
// right one in right-to-left). Qt's own order is the order the widgets were made in, which a
// page that remakes a section (a chosen customer, a new line) leaves out of step.

#include <functional>
#include <vector>

class QWidget;

namespace orvane {

// The shown, enabled Tab stops inside `root` in reading order: a layout's items in their order
// (which is the order they are read in either direction), children outside any layout by their
// place, top to bottom and from the start edge. A widget whose "orvaneOwnTabOrder" property is
// true keeps the order it set among its own stops (a list of lines Tab runs through field by
// field); it is read as one block.
std::vector<QWidget*> tabStopsAsRead(QWidget* root);

// Makes Tab visit tabStopsAsRead(root) in that order.
void orderTabsAsRead(QWidget* root);

// Where Tab (next) or Shift+Tab moves the focus from `from` when only the stops `allowed` lets
// through count: the focus chain walked as Qt walks it, round to the start. Null when no other
// stop is allowed.
QWidget* nextAllowedTabStop(QWidget* from, bool next,
                            const std::function<bool(const QWidget*)>& allowed);

} // namespace orvane
