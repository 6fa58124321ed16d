/*
 * Turns a colour scheme into what Qt widgets consume: a theme value with derived surface colours,
 * fonts per text role, a palette and one application style sheet. buildOrvaneTheme has to run
 * first, because the palette and the sheet read the card, input and dialog colours it picks as
 * well as the scheme itself. The sheet is plain text assembled rule by rule, and its look depends
 * on Qt's cascade: the more specific selector wins, and between equals the later one.
 */
#include "theme/orvane_theme.h"

namespace orvane {
namespace {

// Writes alpha as an integer from 0 to 255, a form Qt style sheets accept although CSS on the web
// expects a fraction. An opaque colour at 0.38 opacity ends in 97.
QString css(const QColor& color)
{
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(color.alpha());
}

QColor withAlpha(QColor color, qreal opacity)
{
    color.setAlphaF(color.alphaF() * opacity);
    return color;
}

// Qt 6 font weights use the CSS scale (400 Normal, 500 Medium, 600 DemiBold), so the number passes
// through unchanged.
QFont::Weight qtWeight(int cssWeight)
{
    return static_cast<QFont::Weight>(cssWeight);
}

} // namespace

// Flattens a translucent layer onto a base and returns an opaque colour; the alpha of both inputs
// is ignored. With base 3D5F90, a white layer and 0.08, red is 61 + 194 * 0.08 = 76.52, rounded to
// 77, and the whole result is (77, 108, 153). The bounds matter only for an opacity outside 0 to
// 1.
QColor overlayColor(const QColor& base, const QColor& layer, qreal opacity)
{
    const auto mix = [opacity](int a, int b) {
        return qBound(0, qRound(a + (b - a) * opacity), 255);
    };
    return QColor(mix(base.red(), layer.red()), mix(base.green(), layer.green()),
                  mix(base.blue(), layer.blue()));
}

OrvaneTheme buildOrvaneTheme(const OrvaneColorScheme& scheme)
{
    OrvaneTheme theme;
    theme.scheme = scheme;
    theme.dark = scheme.dark;
    theme.tokens = theme.dark ? OrvaneTokens::dark() : OrvaneTokens::light();
    // Raised surfaces come out lighter than the page in both hand-picked schemes, which takes
    // different roles: in the light one only the low containers are lighter than the surface, in
    // the dark one the higher they go the lighter they get.
    theme.cardColor = theme.dark ? scheme.surfaceContainerLow : scheme.surfaceContainerLowest;
    theme.inputFillColor = theme.dark ? scheme.surfaceContainer : scheme.surfaceContainerLow;
    theme.dialogColor = theme.dark ? scheme.surfaceContainerHigh : scheme.surfaceContainerLowest;
    return theme;
}

// Each pair is the pixel size, then the CSS weight.
TextStyle OrvaneTheme::textStyle(TextRole role) const
{
    // Headlines and the two larger titles at 600; the rest as Material 3 sets them.
    switch (role) {
    case TextRole::displayLarge:
        return {57, 400};
    case TextRole::displayMedium:
        return {45, 400};
    case TextRole::displaySmall:
        return {36, 400};
    case TextRole::headlineLarge:
        return {32, 600};
    case TextRole::headlineMedium:
        return {28, 600};
    case TextRole::headlineSmall:
        return {24, 600};
    case TextRole::titleLarge:
        return {22, 600};
    case TextRole::titleMedium:
        return {16, 600};
    case TextRole::titleSmall:
        return {14, 500};
    case TextRole::bodyLarge:
        return {16, 400};
    case TextRole::bodyMedium:
        return {14, 400};
    case TextRole::bodySmall:
        return {12, 400};
    case TextRole::labelLarge:
        return {14, 500};
    case TextRole::labelMedium:
        return {12, 500};
    case TextRole::labelSmall:
        return {11, 500};
    }
    // Reached only by a value outside the roles above. The switch has no default label, so a
    // compiler can warn when a new role lacks its case.
    return {};
}

// Sized in pixels, not points, so the font does not change with the screen's reported DPI;
// setPixelSize takes an integer, hence the rounding.
QFont OrvaneTheme::font(TextRole role) const
{
    const TextStyle style = textStyle(role);
    QFont font(fontFamily);
    font.setPixelSize(qRound(style.pixelSize));
    font.setWeight(qtWeight(style.weight));
    return font;
}

QPalette OrvaneTheme::palette() const
{
    const OrvaneColorScheme& s = scheme;
    QPalette p;
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const bool disabled = group == QPalette::Disabled;
        // Disabled text is the normal text at 38 percent, so it fades towards whatever surface
        // lies behind it.
        const QColor text = disabled ? withAlpha(s.onSurface, 0.38) : s.onSurface;
        p.setColor(group, QPalette::Window, s.surface);
        p.setColor(group, QPalette::WindowText, text);
        p.setColor(group, QPalette::Base, inputFillColor);
        p.setColor(group, QPalette::AlternateBase, s.surfaceContainerLow);
        p.setColor(group, QPalette::Text, text);
        p.setColor(group, QPalette::PlaceholderText, s.onSurfaceVariant);
        p.setColor(group, QPalette::Button, s.surfaceContainerHigh);
        p.setColor(group, QPalette::ButtonText, text);
        p.setColor(group, QPalette::BrightText, s.error);
        // A disabled selection is a faint neutral fill, so its text below is the dimmed colour;
        // onPrimary is meant for the solid primary fill.
        p.setColor(group, QPalette::Highlight, disabled ? withAlpha(s.onSurface, 0.12) : s.primary);
        p.setColor(group, QPalette::HighlightedText, disabled ? text : s.onPrimary);
        p.setColor(group, QPalette::Link, s.primary);
        p.setColor(group, QPalette::LinkVisited, s.tertiary);
        p.setColor(group, QPalette::ToolTipBase, s.inverseSurface);
        p.setColor(group, QPalette::ToolTipText, s.onInverseSurface);
        // These five shade the bevels of styles that draw them. In the light scheme they run from
        // white through the outline greys to black.
        p.setColor(group, QPalette::Light, s.surfaceContainerLowest);
        p.setColor(group, QPalette::Midlight, s.outlineVariant);
        p.setColor(group, QPalette::Mid, s.outline);
        p.setColor(group, QPalette::Dark, s.onSurfaceVariant);
        p.setColor(group, QPalette::Shadow, s.shadow);
    }
    return p;
}

// Returns the whole sheet as one string, computed anew on each call. The order of the rules is
// part of the result: a type with one property or one state, such as [orvaneVariant="text"] and
// :hover, has equal weight, so moving a rule past another can change which one applies.
QString OrvaneTheme::styleSheet() const
{
    const OrvaneColorScheme& s = scheme;
    const OrvaneTokens& t = tokens;
    const QString px = QStringLiteral("%1px");
    QString sheet;
    const auto rule = [&sheet](const QString& selector, const QString& body) {
        sheet += selector + QStringLiteral(" { ") + body + QStringLiteral(" }\n");
    };
    const QString radiusMd = px.arg(t.radiusMd);
    // The same 38 and 12 percent that the palette uses for its disabled group; change them
    // together so styled and unstyled widgets match.
    const QString disabledText = css(withAlpha(s.onSurface, 0.38));
    const QString disabledFill = css(withAlpha(s.onSurface, 0.12));

    // Surfaces.
    rule(QStringLiteral("QDialog"), QStringLiteral("background: %1;").arg(css(dialogColor)));
    rule(QStringLiteral("QToolBar, QWidget[orvaneRole=\"appBar\"]"),
         QStringLiteral("background: %1; border: none;").arg(css(s.surface)));
    rule(QStringLiteral("QFrame[orvaneRole=\"card\"]"),
         QStringLiteral("background: %1; border: none; border-radius: %2;")
             .arg(css(cardColor), px.arg(t.radiusLg)));
    // Frame shapes 4 and 5 are QFrame::HLine and QFrame::VLine. Fixing the minimum and maximum at
    // 1px turns each into a hairline filled by its background.
    rule(QStringLiteral("QFrame[frameShape=\"4\"]"),
         QStringLiteral("border: none; background: %1; min-height: 1px; max-height: 1px;")
             .arg(css(s.outlineVariant)));
    rule(QStringLiteral("QFrame[frameShape=\"5\"]"),
         QStringLiteral("border: none; background: %1; min-width: 1px; max-width: 1px;")
             .arg(css(s.outlineVariant)));

    // Secondary text.
    rule(QStringLiteral("QLabel[orvaneTone=\"variant\"]"),
         QStringLiteral("color: %1;").arg(css(s.onSurfaceVariant)));

    // Text fields: filled, a line of the outline variant, 2 px in the primary colour on focus,
    // the error colour when marked.
    const QString fields =
        QStringLiteral("QLineEdit, QPlainTextEdit, QTextEdit, QAbstractSpinBox, QComboBox");
    // Adds the suffix to every selector of the list. Appended to the joined text it would reach
    // only the last one, giving "QLineEdit, ..., QComboBox:focus", and the focus look would then
    // apply to unfocused line edits. The split relies on the exact ", " separator.
    const auto eachField = [&fields](const QString& suffix) {
        QStringList selectors;
        for (const QString& field : fields.split(QStringLiteral(", ")))
            selectors << field + suffix;
        return selectors.join(QStringLiteral(", "));
    };
    rule(fields, QStringLiteral("background: %1; color: %2; border: 1px solid %3; "
                                "border-radius: %4; padding: 11px 15px; "
                                "selection-background-color: %5; selection-color: %6;")
                     .arg(css(inputFillColor), css(s.onSurface), css(s.outlineVariant), radiusMd,
                          css(s.primary), css(s.onPrimary)));
    // The thicker border takes its extra pixel from the padding, 2 + 10 against 1 + 11 and 2 + 14
    // against 1 + 15, so the text does not shift when focus arrives.
    rule(eachField(QStringLiteral(":focus")),
         QStringLiteral("border: 2px solid %1; padding: 10px 14px;").arg(css(s.primary)));
    // Weighs the same as the :focus rule and wins by coming later, so a focused field needs the
    // combined rule below to get its 2px line back. Qt matches property selectors when it polishes
    // a widget, so changing orvaneError on a shown field takes a re-polish to become visible.
    rule(eachField(QStringLiteral("[orvaneError=\"true\"]")),
         QStringLiteral("border: 1px solid %1;").arg(css(s.error)));
    rule(eachField(QStringLiteral("[orvaneError=\"true\"]:focus")),
         QStringLiteral("border: 2px solid %1; padding: 10px 14px;").arg(css(s.error)));
    // Placed after the error rule so that a field both marked and disabled shows the disabled
    // line.
    rule(eachField(QStringLiteral(":disabled")),
         QStringLiteral("color: %1; border-color: %2;").arg(disabledText, disabledFill));
    rule(QStringLiteral("QComboBox QAbstractItemView"),
         QStringLiteral("background: %1; border: none; selection-background-color: %2; "
                        "selection-color: %3;")
             .arg(css(s.surfaceContainer), css(s.secondaryContainer), css(s.onSecondaryContainer)));
    // Drop-downs that draw their own flat arrow: no bevelled button, and a list of menu rows.
    rule(QStringLiteral("QComboBox[orvaneDropDown=\"true\"]"),
         QStringLiteral("padding-left: 40px; padding-right: 15px; combobox-popup: 0;"));
    // Keeps the content still on focus, as for plain fields: 39 + 2 equals 40 + 1 on the left and
    // 14 + 2 equals 15 + 1 on the right. Without it the padding above would stay and the text
    // would move by a pixel.
    rule(QStringLiteral("QComboBox[orvaneDropDown=\"true\"]:focus"),
         QStringLiteral("padding-left: 39px; padding-right: 14px;"));
    rule(QStringLiteral("QComboBox[orvaneDropDown=\"true\"]::drop-down"),
         QStringLiteral("border: none; width: 0px;"));
    rule(QStringLiteral("QComboBox[orvaneDropDown=\"true\"]::down-arrow"),
         QStringLiteral("image: none; width: 0px; height: 0px;"));
    rule(QStringLiteral("QComboBox[orvaneDropDown=\"true\"] QAbstractItemView"),
         QStringLiteral("background: %1; color: %2; border: 1px solid %3; outline: none;")
             .arg(css(dialogColor), css(s.onSurface), css(s.outlineVariant)));
    rule(QStringLiteral("QComboBox[orvaneDropDown=\"true\"] QAbstractItemView::item"),
         QStringLiteral("padding: 0 %1; border: none;").arg(px.arg(t.spaceMd)));
    rule(QStringLiteral("QComboBox[orvaneDropDown=\"true\"] QAbstractItemView::item:hover"),
         QStringLiteral("background: %1;").arg(css(withAlpha(s.onSurface, 0.08))));
    rule(QStringLiteral("QComboBox[orvaneDropDown=\"true\"] QAbstractItemView::item:selected"),
         QStringLiteral("background: %1; color: %2;")
             .arg(css(s.secondaryContainer), css(s.onSecondaryContainer)));

    // Buttons: filled by default, with Material's hover and press layers. The icon stays beside
    // its text in the middle however wide the button grows (a stretched right-to-left button
    // otherwise draws them apart).
    rule(QStringLiteral("QPushButton"),
         QStringLiteral("background: %1; color: %2; border: none; border-radius: 20px; "
                        "padding: 10px 24px; min-height: 20px; text-align: center;")
             .arg(css(s.primary), css(s.onPrimary)));
    // A state rule replaces the background instead of painting over it, so the hover layer is
    // mixed into the primary colour beforehand. A translucent colour here would let the surface
    // behind the button show through.
    rule(QStringLiteral("QPushButton:hover"),
         QStringLiteral("background: %1;").arg(css(overlayColor(s.primary, s.onPrimary, 0.08))));
    rule(QStringLiteral("QPushButton:pressed"),
         QStringLiteral("background: %1;").arg(css(overlayColor(s.primary, s.onPrimary, 0.1))));
    rule(QStringLiteral("QPushButton:disabled"),
         QStringLiteral("background: %1; color: %2;").arg(disabledFill, disabledText));
    rule(QStringLiteral("QPushButton[orvaneVariant=\"tonal\"]"),
         QStringLiteral("background: %1; color: %2;")
             .arg(css(s.secondaryContainer), css(s.onSecondaryContainer)));
    rule(QStringLiteral("QPushButton[orvaneVariant=\"text\"], "
                        "QPushButton[orvaneVariant=\"outlined\"]"),
         QStringLiteral("background: transparent; color: %1; padding: 10px 12px;")
             .arg(css(s.primary)));
    // Has to follow the shared rule above, whose padding it overrides at equal weight. Border plus
    // padding, 1 + 9 and 1 + 23, matches the 10px and 24px of a filled button, so both take the
    // same room.
    rule(QStringLiteral("QPushButton[orvaneVariant=\"outlined\"]"),
         QStringLiteral("border: 1px solid %1; padding: 9px 23px;").arg(css(s.outline)));
    rule(QStringLiteral("QPushButton[orvaneVariant=\"text\"]:hover, "
                        "QPushButton[orvaneVariant=\"outlined\"]:hover"),
         QStringLiteral("background: %1;").arg(css(withAlpha(s.primary, 0.08))));
    rule(QStringLiteral("QPushButton[orvaneVariant=\"text\"]:disabled, "
                        "QPushButton[orvaneVariant=\"outlined\"]:disabled"),
         QStringLiteral("background: transparent; color: %1;").arg(disabledText));
    // Keyboard focus shows as the focus ring alone, not the style's own focus frame as well.
    rule(QStringLiteral("QAbstractButton:focus"), QStringLiteral("outline: none;"));
    rule(QStringLiteral("QToolButton"),
         QStringLiteral("background: transparent; border: none; border-radius: 20px; "
                        "padding: %1; color: %2;")
             .arg(px.arg(t.spaceSm), css(s.onSurfaceVariant)));
    // With a transparent button there is no fill to lose, so the layer can stay translucent and
    // tint whatever is behind.
    rule(QStringLiteral("QToolButton:hover"),
         QStringLiteral("background: %1;").arg(css(withAlpha(s.onSurfaceVariant, 0.08))));
    rule(QStringLiteral("QToolButton:pressed"),
         QStringLiteral("background: %1;").arg(css(withAlpha(s.onSurfaceVariant, 0.1))));

    // Navigation: a transparent rail, a bar on the card colour; the selected item's indicator.
    rule(QStringLiteral("QWidget[orvaneRole=\"navigationRail\"]"),
         QStringLiteral("background: transparent;"));
    rule(QStringLiteral("QWidget[orvaneRole=\"navigationBar\"]"),
         QStringLiteral("background: %1;").arg(css(cardColor)));
    // In a custom QWidget subclass these role backgrounds are painted only if it sets
    // Qt::WA_StyledBackground or draws the styled background in its paintEvent.
    rule(QStringLiteral("QWidget[orvaneRole=\"navigationIndicator\"]"),
         QStringLiteral("background: %1; border-radius: %2;")
             .arg(css(s.surfaceContainerHighest), radiusMd));

    // Menus and tool tips.
    // Menus float like dialogs: the raised surface and a hairline edge. Square: a menu is a
    // window of its own, and rounded corners would need a compositor to show what is behind.
    rule(QStringLiteral("QMenu"),
         QStringLiteral("background: %1; color: %2; border: 1px solid %3; padding: %4 0;")
             .arg(css(dialogColor), css(s.onSurface), css(s.outlineVariant), px.arg(t.spaceSm)));
    rule(QStringLiteral("QMenu::item"), QStringLiteral("padding: %1 %2; min-height: 24px;")
                                            .arg(px.arg(t.spaceMd), px.arg(t.spaceMd)));
    // For a menu, selected means the row under the pointer or reached by keyboard; it gets the
    // same 8 percent layer as a hovered drop-down row.
    rule(QStringLiteral("QMenu::item:selected"),
         QStringLiteral("background: %1;").arg(css(withAlpha(s.onSurface, 0.08))));
    rule(QStringLiteral("QToolTip"),
         QStringLiteral("background: %1; color: %2; border: none; padding: 4px 8px;")
             .arg(css(s.inverseSurface), css(s.onInverseSurface)));

    // Lists sit on the page; slim scroll bars.
    rule(QStringLiteral("QAbstractItemView"),
         QStringLiteral("border: none; background: %1;").arg(css(cardColor)));
    rule(QStringLiteral("QScrollBar:vertical"),
         QStringLiteral("background: transparent; width: 10px; margin: 0;"));
    rule(QStringLiteral("QScrollBar:horizontal"),
         QStringLiteral("background: transparent; height: 10px; margin: 0;"));
    // The 1px margin leaves 8px of the 10px bar, so a 4px radius gives the handle fully round
    // ends. Change the three numbers together.
    rule(QStringLiteral("QScrollBar::handle"),
         QStringLiteral("background: %1; border-radius: 4px; margin: 1px;")
             .arg(css(withAlpha(s.onSurfaceVariant, 0.4))));
    // Keeps the handle large enough to grab when the content is very long.
    rule(QStringLiteral("QScrollBar::handle:vertical"), QStringLiteral("min-height: 32px;"));
    rule(QStringLiteral("QScrollBar::handle:horizontal"), QStringLiteral("min-width: 32px;"));
    // Removes the arrow buttons at both ends; with the bar's zero margin the handle can travel its
    // full length.
    rule(QStringLiteral("QScrollBar::add-line, QScrollBar::sub-line"),
         QStringLiteral("width: 0; height: 0; border: none; background: none;"));
    // The pages are the track on either side of the handle; clearing them leaves the handle alone
    // visible.
    rule(QStringLiteral("QScrollBar::add-page, QScrollBar::sub-page"),
         QStringLiteral("background: none;"));
    return sheet;
}

} // namespace orvane
