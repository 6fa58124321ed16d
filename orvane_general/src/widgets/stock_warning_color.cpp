/*
 * Picks one of two fixed ambers by the theme's dark flag: lighter on dark, deeper on light.
 */
#include "widgets/stock_warning_color.h"

#include "widgets/theme_application.h"

namespace orvane {

QColor stockWarningColor(const OrvaneTheme& theme)
{
    return theme.dark ? QColor::fromRgba(0xFFFBBF24) : QColor::fromRgba(0xFF92400E);
}

QColor stockWarningColor()
{
    return stockWarningColor(currentOrvaneTheme());
}

} // namespace orvane
