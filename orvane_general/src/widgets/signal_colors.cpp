/*
 * Picks each signal colour by the theme's dark flag alone. The overloads without a theme read the
 * current one at every call, so a colour kept across a theme change goes stale.
 */
#include "widgets/signal_colors.h"

#include "widgets/theme_application.h"

namespace orvane {

QColor successColor(const OrvaneTheme& theme)
{
    return theme.dark ? QColor::fromRgba(0xFF34D399) : QColor::fromRgba(0xFF065F46);
}

QColor stockWarningColor(const OrvaneTheme& theme)
{
    return theme.dark ? QColor::fromRgba(0xFFFBBF24) : QColor::fromRgba(0xFF92400E);
}

QColor successColor()
{
    return successColor(currentOrvaneTheme());
}

QColor stockWarningColor()
{
    return stockWarningColor(currentOrvaneTheme());
}

} // namespace orvane
