#pragma once

// The whole theme for one colour scheme: the tokens, the surface colours of the shared
// components, the text styles, and what Qt applies of it (a palette and one style sheet).

#include "foundation/module_api.h"
#include "theme/orvane_colors.h"
#include "theme/orvane_tokens.h"

#include <QFont>
#include <QPalette>
#include <QString>

namespace orvane {

// The UI font, shipped in the asset bundle (assets/fonts).
inline const QString kOrvaneFontFamily = QStringLiteral("Vazirmatn");

// Material 3's type scale.
enum class TextRole {
    displayLarge,
    displayMedium,
    displaySmall,
    headlineLarge,
    headlineMedium,
    headlineSmall,
    titleLarge,
    titleMedium,
    titleSmall,
    bodyLarge,
    bodyMedium,
    bodySmall,
    labelLarge,
    labelMedium,
    labelSmall,
};

struct TextStyle
{
    qreal pixelSize = 14;
    int weight = 400; // CSS weight, 100..900

    friend bool operator==(const TextStyle&, const TextStyle&) = default;
};

struct OrvaneTheme
{
    OrvaneColorScheme scheme;
    OrvaneTokens tokens;
    bool dark = false;
    QColor cardColor;
    QColor inputFillColor;
    QColor dialogColor;
    QString fontFamily = kOrvaneFontFamily;

    TextStyle textStyle(TextRole role) const;
    ORVANE_MODULE_API QFont font(TextRole role = TextRole::bodyMedium) const;
    QPalette palette() const;
    // Cards ([orvaneRole="card"]), dividers, secondary text (QLabel[orvaneTone="variant"]),
    // text fields ([orvaneError="true"] for the error border), dialogs, app bars, navigation,
    // buttons ([orvaneVariant="text|outlined|tonal"]), menus and tool tips.
    QString styleSheet() const;
};

// Dark when the scheme is dark. Without a scheme, the light one.
OrvaneTheme buildOrvaneTheme(const OrvaneColorScheme& scheme = orvaneLightColorScheme());

// `base` with `layer` laid over it at `opacity` (Material's state layers), opaque.
QColor overlayColor(const QColor& base, const QColor& layer, qreal opacity);

} // namespace orvane
