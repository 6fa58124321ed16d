#pragma once

// The two colour schemes: Material 3 tonal-spot roles generated from the navy seed, with the
// surface, error and accent roles picked by hand.

#include <QColor>

namespace orvane {

inline constexpr QRgb kOrvaneSeedColor = 0xFF1E3A5F;

// `color` at `alpha` opacity, whatever its own: the layers painted over surfaces.
inline QColor faded(QColor color, qreal alpha)
{
    color.setAlphaF(float(alpha));
    return color;
}

struct OrvaneColorScheme
{
    bool dark = false;

    QColor primary;
    QColor onPrimary;
    QColor primaryContainer;
    QColor onPrimaryContainer;
    QColor secondary;
    QColor onSecondary;
    QColor secondaryContainer;
    QColor onSecondaryContainer;
    QColor tertiary;
    QColor onTertiary;
    QColor tertiaryContainer;
    QColor onTertiaryContainer;
    QColor error;
    QColor onError;
    QColor errorContainer;
    QColor onErrorContainer;
    QColor surface;
    QColor onSurface;
    QColor onSurfaceVariant;
    QColor surfaceDim;
    QColor surfaceBright;
    QColor surfaceContainerLowest;
    QColor surfaceContainerLow;
    QColor surfaceContainer;
    QColor surfaceContainerHigh;
    QColor surfaceContainerHighest;
    QColor outline;
    QColor outlineVariant;
    QColor shadow;
    QColor scrim;
    QColor inverseSurface;
    QColor onInverseSurface;
    QColor inversePrimary;
    QColor surfaceTint;

    friend bool operator==(const OrvaneColorScheme&, const OrvaneColorScheme&) = default;
};

// The tonal-spot scheme of kOrvaneSeedColor, as the toolkit generates it, before any role is
// replaced.
OrvaneColorScheme seedColorScheme(bool dark);

const OrvaneColorScheme& orvaneLightColorScheme();
const OrvaneColorScheme& orvaneDarkColorScheme();

} // namespace orvane
