#pragma once

// Fonts and their measures for painted rows, built once per theme: every row asks for them on
// each layout, and measuring fonts that often costs more than the painting.

#include "widgets/theme_application.h"

#include <QString>

namespace orvane {

// The value `build(theme)` made for the current theme, made again only when the theme's font
// family or the size of `keyRole` changes. One value per `Value` and call site.
template<typename Value, typename Build> const Value& themeCached(TextRole keyRole, Build build)
{
    struct Cached
    {
        QString family;
        qreal size = 0;
        Value value;
    };
    static Cached cached;
    const OrvaneTheme& theme = currentOrvaneTheme();
    const qreal size = theme.textStyle(keyRole).pixelSize;
    if (cached.family != theme.fontFamily || cached.size != size) {
        cached.value = build(theme);
        cached.family = theme.fontFamily;
        cached.size = size;
    }
    return cached.value;
}

} // namespace orvane
