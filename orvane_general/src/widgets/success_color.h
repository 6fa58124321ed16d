#pragma once

// The colour of success states and positive figures, which the colour scheme does not carry.

#include "theme/orvane_theme.h"

#include <QColor>

namespace orvane {

QColor successColor(const OrvaneTheme& theme);
// For the theme applied now.
QColor successColor();

} // namespace orvane
