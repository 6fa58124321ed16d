#include "theme/orvane_theme.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

struct TokenCase
{
    const char* name;
    qreal OrvaneTokens::*field;
    qreal expected;
};

class TokenNumbersTest : public ::testing::TestWithParam<TokenCase>
{
};

TEST_P(TokenNumbersTest, areTheSameInLightAndDark)
{
    const TokenCase& c = GetParam();
    EXPECT_EQ(OrvaneTokens::light().*c.field, c.expected);
    EXPECT_EQ(OrvaneTokens::dark().*c.field, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Tokens, TokenNumbersTest,
                         ::testing::Values(TokenCase{"spaceXs", &OrvaneTokens::spaceXs, 4},
                                           TokenCase{"spaceSm", &OrvaneTokens::spaceSm, 8},
                                           TokenCase{"spaceMd", &OrvaneTokens::spaceMd, 12},
                                           TokenCase{"spaceLg", &OrvaneTokens::spaceLg, 16},
                                           TokenCase{"spaceXl", &OrvaneTokens::spaceXl, 24},
                                           TokenCase{"spaceXxl", &OrvaneTokens::spaceXxl, 32},
                                           TokenCase{"radiusSm", &OrvaneTokens::radiusSm, 8},
                                           TokenCase{"radiusMd", &OrvaneTokens::radiusMd, 12},
                                           TokenCase{"radiusLg", &OrvaneTokens::radiusLg, 16},
                                           TokenCase{"radiusXl", &OrvaneTokens::radiusXl, 24},
                                           TokenCase{"radiusPill", &OrvaneTokens::radiusPill, 999}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TokenShadowsTest, lightHasSoftNavyShadowsAndDarkOnlyADeepElevatedOne)
{
    const OrvaneTokens light = OrvaneTokens::light();
    EXPECT_EQ(light.cardShadow,
              (std::vector<BoxShadow>{{QColor::fromRgba(0x0F0F172A), QPointF(0, 2), 12, 0}}));
    EXPECT_EQ(light.elevatedShadow,
              (std::vector<BoxShadow>{{QColor::fromRgba(0x140F172A), QPointF(0, 8), 32, 0},
                                      {QColor::fromRgba(0x0A0F172A), QPointF(0, 1), 4, 0}}));
    const OrvaneTokens dark = OrvaneTokens::dark();
    EXPECT_TRUE(dark.cardShadow.empty());
    EXPECT_EQ(dark.elevatedShadow,
              (std::vector<BoxShadow>{{QColor::fromRgba(0x66000000), QPointF(0, 8), 32, 0}}));
    EXPECT_EQ(light.borderRadiusMd(), 12);
    EXPECT_EQ(light.borderRadiusLg(), 16);
    EXPECT_EQ(light.borderRadiusXl(), 24);
}

TEST(TokenLerpTest, withoutOtherTokensKeepsItself)
{
    const OrvaneTokens light = OrvaneTokens::light();
    EXPECT_EQ(light.lerp(nullptr, 0.5), light);
}

TEST(TokenLerpTest, interpolatesNumbersAndFadesUnpairedShadows)
{
    OrvaneTokens wide = OrvaneTokens::dark();
    wide.spaceXs = 8;
    wide.radiusPill = 1;
    const OrvaneTokens mid = OrvaneTokens::light().lerp(&wide, 0.25);
    EXPECT_DOUBLE_EQ(mid.spaceXs, 5);
    EXPECT_DOUBLE_EQ(mid.radiusPill, 999 - 998 * 0.25);
    EXPECT_DOUBLE_EQ(mid.spaceXxl, 32);

    // The light card shadow has no partner in dark: it shrinks to 3/4.
    ASSERT_EQ(mid.cardShadow.size(), 1u);
    EXPECT_EQ(mid.cardShadow[0].color, QColor::fromRgba(0x0F0F172A));
    EXPECT_EQ(mid.cardShadow[0].offset, QPointF(0, 1.5));
    EXPECT_DOUBLE_EQ(mid.cardShadow[0].blurRadius, 9);

    // The first elevated shadows pair up; the second light one shrinks.
    ASSERT_EQ(mid.elevatedShadow.size(), 2u);
    const QColor first = mid.elevatedShadow[0].color;
    EXPECT_EQ(first.alpha(), qRound(0x14 + (0x66 - 0x14) * 0.25));
    EXPECT_EQ(first.red(), qRound(0x0F * 0.75));
    EXPECT_EQ(mid.elevatedShadow[0].offset, QPointF(0, 8));
    EXPECT_DOUBLE_EQ(mid.elevatedShadow[1].blurRadius, 3);

    // At the end of the way the paired shadow is the other one.
    EXPECT_EQ(OrvaneTokens::light().lerp(&wide, 1).elevatedShadow[0], wide.elevatedShadow[0]);
}

// One role of the two schemes, as picked by hand; 0 where a scheme keeps the generated colour.
struct RoleCase
{
    const char* name;
    QColor OrvaneColorScheme::*role;
    QRgb light;
    QRgb dark;
};

class SchemeRoleTest : public ::testing::TestWithParam<RoleCase>
{
};

TEST_P(SchemeRoleTest, replacesTheGeneratedRole)
{
    const RoleCase& c = GetParam();
    if (c.light)
        EXPECT_EQ(orvaneLightColorScheme().*c.role, QColor::fromRgba(c.light));
    else
        EXPECT_EQ(orvaneLightColorScheme().*c.role, seedColorScheme(false).*c.role);
    if (c.dark)
        EXPECT_EQ(orvaneDarkColorScheme().*c.role, QColor::fromRgba(c.dark));
    else
        EXPECT_EQ(orvaneDarkColorScheme().*c.role, seedColorScheme(true).*c.role);
}

using S = OrvaneColorScheme;
INSTANTIATE_TEST_SUITE_P(
    Roles, SchemeRoleTest,
    ::testing::Values(
        RoleCase{"primary", &S::primary, 0, 0xFF7B9BC2},
        RoleCase{"onPrimary", &S::onPrimary, 0, 0xFF0B1E33},
        RoleCase{"primaryContainer", &S::primaryContainer, 0, 0xFF1E3A5F},
        RoleCase{"onPrimaryContainer", &S::onPrimaryContainer, 0, 0xFFD9E7F7},
        RoleCase{"secondary", &S::secondary, 0xFF059669, 0xFF059669},
        RoleCase{"onSecondary", &S::onSecondary, 0xFF0F172A, 0xFF0F172A},
        RoleCase{"secondaryContainer", &S::secondaryContainer, 0xFFD1FAE5, 0xFF064E3B},
        RoleCase{"onSecondaryContainer", &S::onSecondaryContainer, 0xFF065F46, 0xFFA7F3D0},
        RoleCase{"error", &S::error, 0xFFDC2626, 0xFFF87171},
        RoleCase{"onError", &S::onError, 0xFFFFFFFF, 0xFF450A0A},
        RoleCase{"errorContainer", &S::errorContainer, 0xFFFEE2E2, 0xFF7F1D1D},
        RoleCase{"onErrorContainer", &S::onErrorContainer, 0xFF7F1D1D, 0xFFFECACA},
        RoleCase{"surface", &S::surface, 0xFFF3F5F8, 0xFF0F172A},
        RoleCase{"onSurface", &S::onSurface, 0xFF0F172A, 0xFFF8FAFC},
        RoleCase{"onSurfaceVariant", &S::onSurfaceVariant, 0xFF475569, 0},
        RoleCase{"surfaceContainerLowest", &S::surfaceContainerLowest, 0xFFFFFFFF, 0xFF020617},
        RoleCase{"surfaceContainerLow", &S::surfaceContainerLow, 0xFFF8F9FB, 0xFF16213A},
        RoleCase{"surfaceContainer", &S::surfaceContainer, 0xFFEEF1F5, 0xFF1E293B},
        RoleCase{"surfaceContainerHigh", &S::surfaceContainerHigh, 0xFFE7EBF0, 0xFF283548},
        RoleCase{"surfaceContainerHighest", &S::surfaceContainerHighest, 0xFFE0E5EB, 0xFF334155},
        RoleCase{"outline", &S::outline, 0xFF7B8595, 0xFF64748B},
        RoleCase{"outlineVariant", &S::outlineVariant, 0xFFE1E6EC, 0xFF2B3649},
        RoleCase{"tertiary", &S::tertiary, 0, 0},
        RoleCase{"inverseSurface", &S::inverseSurface, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SeedSchemeTest, isTheTonalSpotSchemeOfTheNavySeed)
{
    // Spot checks of roles that no hand-picked colour replaces in light.
    EXPECT_EQ(seedColorScheme(false).primary, QColor::fromRgba(0xFF3D5F90));
    EXPECT_EQ(seedColorScheme(false).onPrimary, QColor::fromRgba(0xFFFFFFFF));
    EXPECT_EQ(seedColorScheme(true).primary, seedColorScheme(false).inversePrimary);
    EXPECT_FALSE(orvaneLightColorScheme().dark);
    EXPECT_TRUE(orvaneDarkColorScheme().dark);
}

TEST(BuildThemeTest, lightSurfacesAndTokens)
{
    const OrvaneTheme theme = buildOrvaneTheme();
    EXPECT_FALSE(theme.dark);
    EXPECT_EQ(theme.tokens, OrvaneTokens::light());
    EXPECT_EQ(theme.cardColor, QColor(0xFFFFFF));
    EXPECT_EQ(theme.inputFillColor, QColor(0xF8F9FB));
    EXPECT_EQ(theme.dialogColor, QColor(0xFFFFFF));
    EXPECT_EQ(theme.palette().color(QPalette::Window), QColor(0xF3F5F8));
    EXPECT_EQ(theme.palette().color(QPalette::WindowText), QColor(0x0F172A));
    EXPECT_EQ(theme.palette().color(QPalette::Highlight), QColor(0x3D5F90));
}

TEST(BuildThemeTest, darkSurfacesAndTokens)
{
    const OrvaneTheme theme = buildOrvaneTheme(orvaneDarkColorScheme());
    EXPECT_TRUE(theme.dark);
    EXPECT_EQ(theme.tokens, OrvaneTokens::dark());
    EXPECT_EQ(theme.cardColor, QColor(0x16213A));
    EXPECT_EQ(theme.inputFillColor, QColor(0x1E293B));
    EXPECT_EQ(theme.dialogColor, QColor(0x283548));
    EXPECT_EQ(theme.palette().color(QPalette::Window), QColor(0x0F172A));
    EXPECT_EQ(theme.palette().color(QPalette::Highlight), QColor(0x7B9BC2));
    EXPECT_EQ(theme.palette().color(QPalette::HighlightedText), QColor(0x0B1E33));
}

TEST(BuildThemeTest, headlinesAndLargerTitlesAreSemiBold)
{
    const OrvaneTheme theme = buildOrvaneTheme();
    for (const TextRole role :
         {TextRole::headlineLarge, TextRole::headlineMedium, TextRole::headlineSmall,
          TextRole::titleLarge, TextRole::titleMedium})
        EXPECT_EQ(theme.textStyle(role).weight, 600);
    for (const TextRole role : {TextRole::titleSmall, TextRole::bodyMedium, TextRole::labelLarge})
        EXPECT_LT(theme.textStyle(role).weight, 600);
    const QFont body = theme.font();
    EXPECT_EQ(body.family(), kOrvaneFontFamily);
    EXPECT_EQ(body.pixelSize(), 14);
    EXPECT_EQ(theme.font(TextRole::titleLarge).weight(), QFont::DemiBold);
}

TEST(OverlayColorTest, blendsTheLayerOverTheBase)
{
    EXPECT_EQ(overlayColor(QColor(0, 0, 0), QColor(255, 255, 255), 0.1), QColor(26, 26, 26));
    EXPECT_EQ(overlayColor(QColor(10, 20, 30), QColor(200, 100, 0), 0), QColor(10, 20, 30));
}

} // namespace
} // namespace orvane
