#pragma once

// The colours of success and of warnings, which the colour scheme does not carry: green for
// success states and positive figures, amber for low stock and other warnings.

#include "theme/orvane_theme.h"

#include <QColor>

namespace orvane {

QColor successColor(const OrvaneTheme& theme);
QColor stockWarningColor(const OrvaneTheme& theme);
// For the theme applied now.
QColor successColor();
QColor stockWarningColor();

} // namespace orvane
