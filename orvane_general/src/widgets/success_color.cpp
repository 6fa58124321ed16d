/*
 * Picks a light green for dark themes and a deep green for light ones, both opaque.
 */
#include "widgets/success_color.h"

#include "widgets/theme_application.h"

namespace orvane {

QColor successColor(const OrvaneTheme& theme)
{
    return theme.dark ? QColor::fromRgba(0xFF34D399) : QColor::fromRgba(0xFF065F46);
}

QColor successColor()
{
    return successColor(currentOrvaneTheme());
}

} // namespace orvane
