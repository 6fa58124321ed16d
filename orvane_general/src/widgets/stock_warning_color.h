#pragma once

// The amber of low stock and other warnings, which the colour scheme does not carry.

#include "theme/orvane_theme.h"

#include <QColor>

namespace orvane {

QColor stockWarningColor(const OrvaneTheme& theme);
// For the theme applied now.
QColor stockWarningColor();

} // namespace orvane
