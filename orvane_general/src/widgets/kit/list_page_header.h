#pragma once

// What a list page puts in its app bar.

#include <QString>

#include <functional>

class QPushButton;

namespace orvane {

class OrvaneSubPageAppBar;

// The page's primary action (an "add" button keyed `key`) in the app bar at its natural width:
// a floating button would cover the last row.
QPushButton* addHeaderAddButton(OrvaneSubPageAppBar* bar, const QString& text, const QString& key,
                                std::function<void()> pressed);

} // namespace orvane
