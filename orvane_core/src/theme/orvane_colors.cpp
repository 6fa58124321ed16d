/*
 * Builds the light and dark colour schemes in two layers. A seed function fills every role with a
 * fixed generated value, then makeLight or makeDark overwrites the roles chosen by hand, so a role
 * missing from the second layer keeps its seed colour. The finished schemes are built once and
 * shared by reference, while seedColorScheme hands out the first layer alone.
 */
#include "theme/orvane_colors.h"

namespace orvane {
namespace {

// Takes 0xAARRGGBB and keeps the alpha, which QColor's own QRgb constructor would ignore. The
// leading FF is therefore needed: 0x3D5F90 without it would be fully transparent.
QColor c(QRgb argb)
{
    return QColor::fromRgba(argb);
}

// Material's tonal-spot roles for kOrvaneSeedColor (hue of the seed, primary chroma 36),
// computed once with Material's colour utilities; the scheme never changes at run time.
OrvaneColorScheme seedLight()
{
    OrvaneColorScheme s;
    s.dark = false;
    s.primary = c(0xFF3D5F90);
    s.onPrimary = c(0xFFFFFFFF);
    s.primaryContainer = c(0xFFD5E3FF);
    s.onPrimaryContainer = c(0xFF234776);
    s.secondary = c(0xFF555F71);
    s.onSecondary = c(0xFFFFFFFF);
    s.secondaryContainer = c(0xFFD9E3F8);
    s.onSecondaryContainer = c(0xFF3D4758);
    s.tertiary = c(0xFF6E5676);
    s.onTertiary = c(0xFFFFFFFF);
    s.tertiaryContainer = c(0xFFF7D8FF);
    s.onTertiaryContainer = c(0xFF553F5D);
    s.error = c(0xFFBA1A1A);
    s.onError = c(0xFFFFFFFF);
    s.errorContainer = c(0xFFFFDAD6);
    s.onErrorContainer = c(0xFF93000A);
    s.surface = c(0xFFF9F9FF);
    s.onSurface = c(0xFF191C20);
    s.onSurfaceVariant = c(0xFF43474E);
    s.surfaceDim = c(0xFFD9DAE0);
    s.surfaceBright = c(0xFFF9F9FF);
    s.surfaceContainerLowest = c(0xFFFFFFFF);
    s.surfaceContainerLow = c(0xFFF3F3FA);
    s.surfaceContainer = c(0xFFEDEDF4);
    s.surfaceContainerHigh = c(0xFFE7E8EE);
    s.surfaceContainerHighest = c(0xFFE1E2E9);
    s.outline = c(0xFF74777F);
    s.outlineVariant = c(0xFFC4C6CF);
    s.shadow = c(0xFF000000);
    s.scrim = c(0xFF000000);
    s.inverseSurface = c(0xFF2E3035);
    s.onInverseSurface = c(0xFFF0F0F7);
    s.inversePrimary = c(0xFFA6C8FF);
    s.surfaceTint = c(0xFF3D5F90);
    return s;
}

// Mirrors the light seed in several roles: light primaryContainer D5E3FF is onPrimaryContainer
// here, and each scheme's inversePrimary is the other's primary. Change such a pair in both
// functions. The surface containers grow lighter from lowest to highest here and darker in the
// light seed.
OrvaneColorScheme seedDark()
{
    OrvaneColorScheme s;
    s.dark = true;
    s.primary = c(0xFFA6C8FF);
    s.onPrimary = c(0xFF02315E);
    s.primaryContainer = c(0xFF234776);
    s.onPrimaryContainer = c(0xFFD5E3FF);
    s.secondary = c(0xFFBDC7DC);
    s.onSecondary = c(0xFF273141);
    s.secondaryContainer = c(0xFF3D4758);
    s.onSecondaryContainer = c(0xFFD9E3F8);
    s.tertiary = c(0xFFDABDE2);
    s.onTertiary = c(0xFF3D2846);
    s.tertiaryContainer = c(0xFF553F5D);
    s.onTertiaryContainer = c(0xFFF7D8FF);
    s.error = c(0xFFFFB4AB);
    s.onError = c(0xFF690005);
    s.errorContainer = c(0xFF93000A);
    s.onErrorContainer = c(0xFFFFDAD6);
    s.surface = c(0xFF111318);
    s.onSurface = c(0xFFE1E2E9);
    s.onSurfaceVariant = c(0xFFC4C6CF);
    s.surfaceDim = c(0xFF111318);
    s.surfaceBright = c(0xFF37393E);
    s.surfaceContainerLowest = c(0xFF0C0E13);
    s.surfaceContainerLow = c(0xFF191C20);
    s.surfaceContainer = c(0xFF1D2024);
    s.surfaceContainerHigh = c(0xFF282A2F);
    s.surfaceContainerHighest = c(0xFF32353A);
    s.outline = c(0xFF8D9199);
    s.outlineVariant = c(0xFF43474E);
    s.shadow = c(0xFF000000);
    s.scrim = c(0xFF000000);
    s.inverseSurface = c(0xFFE1E2E9);
    s.onInverseSurface = c(0xFF2E3035);
    s.inversePrimary = c(0xFF3D5F90);
    s.surfaceTint = c(0xFFA6C8FF);
    return s;
}

// The primary and tertiary groups, surfaceDim, surfaceBright and the inverse roles stay as seeded.
// The hand-picked page colour F3F5F8 lies between surfaceContainerLow (F8F9FB) and
// surfaceContainer (EEF1F5), so the two lowest containers are lighter than the page and the other
// three darker.
OrvaneColorScheme makeLight()
{
    OrvaneColorScheme s = seedLight();
    s.secondary = c(0xFF059669);
    s.onSecondary = c(0xFF0F172A);
    s.secondaryContainer = c(0xFFD1FAE5);
    s.onSecondaryContainer = c(0xFF065F46);
    s.error = c(0xFFDC2626);
    s.onError = c(0xFFFFFFFF);
    s.errorContainer = c(0xFFFEE2E2);
    s.onErrorContainer = c(0xFF7F1D1D);
    s.surface = c(0xFFF3F5F8);
    s.onSurface = c(0xFF0F172A);
    s.onSurfaceVariant = c(0xFF475569);
    s.surfaceContainerLowest = c(0xFFFFFFFF);
    s.surfaceContainerLow = c(0xFFF8F9FB);
    s.surfaceContainer = c(0xFFEEF1F5);
    s.surfaceContainerHigh = c(0xFFE7EBF0);
    s.surfaceContainerHighest = c(0xFFE0E5EB);
    s.outline = c(0xFF7B8595);
    s.outlineVariant = c(0xFFE1E6EC);
    return s;
}

// Unlike the light scheme, this one replaces the primary group too, but leaves onSurfaceVariant at
// its seed value. surfaceTint and inversePrimary also stay seeded, so surfaceTint (A6C8FF) no
// longer equals primary (7B9BC2). Only surfaceContainerLowest is darker than the page.
OrvaneColorScheme makeDark()
{
    OrvaneColorScheme s = seedDark();
    s.primary = c(0xFF7B9BC2);
    s.onPrimary = c(0xFF0B1E33);
    s.primaryContainer = c(0xFF1E3A5F);
    s.onPrimaryContainer = c(0xFFD9E7F7);
    s.secondary = c(0xFF059669);
    s.onSecondary = c(0xFF0F172A);
    s.secondaryContainer = c(0xFF064E3B);
    s.onSecondaryContainer = c(0xFFA7F3D0);
    s.error = c(0xFFF87171);
    s.onError = c(0xFF450A0A);
    s.errorContainer = c(0xFF7F1D1D);
    s.onErrorContainer = c(0xFFFECACA);
    s.surface = c(0xFF0F172A);
    s.onSurface = c(0xFFF8FAFC);
    s.surfaceContainerLowest = c(0xFF020617);
    s.surfaceContainerLow = c(0xFF16213A);
    s.surfaceContainer = c(0xFF1E293B);
    s.surfaceContainerHigh = c(0xFF283548);
    s.surfaceContainerHighest = c(0xFF334155);
    s.outline = c(0xFF64748B);
    s.outlineVariant = c(0xFF2B3649);
    return s;
}

} // namespace

// Builds a fresh copy on each call, untouched by the hand-picked roles.
OrvaneColorScheme seedColorScheme(bool dark)
{
    return dark ? seedDark() : seedLight();
}

// Built on the first call, which C++ makes thread-safe for a local static; the reference stays
// valid until the program's static objects are destroyed.
const OrvaneColorScheme& orvaneLightColorScheme()
{
    static const OrvaneColorScheme scheme = makeLight();
    return scheme;
}

const OrvaneColorScheme& orvaneDarkColorScheme()
{
    static const OrvaneColorScheme scheme = makeDark();
    return scheme;
}

} // namespace orvane
