#pragma once

// Material icons by name, drawn in one colour at any size.

#include <QColor>
#include <QIcon>
#include <QString>

#include <optional>

class QLabel;
class QWidget;

namespace orvane {

// Where a named icon's glyph comes from: the font family and the code point in it.
struct MaterialGlyph
{
    QString family;
    char32_t codePoint = 0;

    friend bool operator==(const MaterialGlyph&, const MaterialGlyph&) = default;
};

// The glyph of a name. The style follows the suffix: "<name>_outlined" is <name> in the outlined
// font, "<name>_rounded" in the rounded one, anything else in the filled one; a style that lacks
// the icon falls back to the filled font. None for an unknown name.
std::optional<MaterialGlyph> materialGlyph(const QString& name);

// Loads the three icon fonts and their list of names at once, which the first icon of each style
// would otherwise pay for; for timings that should leave the reading out.
void loadMaterialIconFonts();

// Any Material icon by its name ("search", "error_outline", "calendar_today_outlined", …); an
// unknown name gives an empty icon. Each name, colour and size is drawn once and kept.
QIcon materialIcon(const QString& name, const QColor& color, int size = 24);

// A label of `size` by `size` showing that icon, for rows and cards that place one beside text.
QLabel* materialIconLabel(const QString& name, const QColor& color, int size, QWidget* parent);

// The chevron that points along the reading direction, towards the end edge: "chevron_left" right
// to left. Icons are drawn as named, never turned with the layout, so a page asks for this one.
QString readingChevronName(Qt::LayoutDirection direction);

} // namespace orvane
