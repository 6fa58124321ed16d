#pragma once

// What the painted list rows share: their round buttons with the hover layer, their pills, the
// ring on the keyboard's row, and their icons made once.

#include <QColor>
#include <QFont>
#include <QHash>
#include <QPainterPath>
#include <QPixmap>
#include <QRect>
#include <QString>
#include <QStyleOptionViewItem>

class QFont;
class QPainter;

namespace orvane {

struct OrvaneTheme;
enum class TextRole;

// The sizes the painted rows share, one design for every list; a list whose rows differ keeps
// its own.
namespace rowsize {
// A card's room at its sides, and above and below what it holds; at its end, where round
// buttons stand, their own circles give the rest; the long lists' cards sit closer.
inline constexpr int kPadX = 16;
inline constexpr int kPadEnd = 8;
inline constexpr int kPadY = 12;
inline constexpr int kDensePadY = 10;
// The space under a card, before the next one.
inline constexpr int kCardGap = 8;
// Between the lines of a card's texts (a card of separate lines leaves more), and before the
// figures at its end.
inline constexpr int kTextGap = 2;
inline constexpr int kLineGap = 6;
inline constexpr int kFiguresGap = 12;
// A round button on a card, and its icon (also the chevron's, and the one in an avatar).
inline constexpr int kButtonSize = 36;
inline constexpr int kIconSize = 22;
// A record's round avatar.
inline constexpr int kAvatarSize = 40;
} // namespace rowsize

// Material icons as pixmaps, made once per name, colour and size: rows paint them every frame.
class RowIcons
{
public:
    QPixmap get(const QString& name, const QColor& color, int size) const;

private:
    mutable QHash<QString, QPixmap> m_made;
};

// A round button of the row at `rect`: the hover layer while the pointer is on the button called
// `name` of this row, and `icon` (`iconSize` square) in the middle.
void paintRowButton(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index,
                    const QString& name, const QRect& rect, const QPixmap& icon, int iconSize);

// A record's round avatar at `rect`, filled, with `icon` (`iconSize` square) in the middle.
void paintRowAvatar(QPainter* painter, const QRect& rect, const QColor& fill, const QPixmap& icon,
                    int iconSize);

// The chevron of a row that opens its record, `size` square from `rect`'s top left, pointing
// along `direction`.
void paintRowChevron(QPainter* painter, const RowIcons& icons, const QRect& rect,
                     Qt::LayoutDirection direction, const QColor& ink, int size);

// A row's texts measured and cut once: shaping a line of Persian to measure it costs as much as
// drawing it, and every layout and paint of a list asks again for the same rows. Each answers
// exactly as QFontMetrics(font) would.
int rowTextWidth(const QFont& font, const QString& text);
QString elidedRowText(const QFont& font, const QString& text, int width,
                      Qt::TextElideMode mode = Qt::ElideRight);

// `text` on one line in `rect`, elided at its end when longer.
void paintRowText(QPainter* painter, const QRect& rect, int alignment, const QFont& font,
                  const QColor& ink, const QString& text);

// An amount and then, in reading order, its unit, smaller and fainter: the amount centred in
// `amountBox`, the unit against the trailing edge of `unitBox`.
void paintRowAmount(QPainter* painter, const QRect& amountBox, const QRect& unitBox,
                    Qt::LayoutDirection direction, const QFont& amountFont, const QFont& unitFont,
                    const QString& amount, const QString& unit);

// A tick box drawn as the style draws a QCheckBox's, centred in `rect`: ticked or not, faded when
// it cannot change.
void paintRowCheckBox(QPainter* painter, const QStyleOptionViewItem& option, const QRect& rect,
                      bool ticked, bool enabled);

// "غیرفعال", the pill of an inactive record.
QString inactivePillText();

namespace rowsize {
// A pill on a table row; its text's room from its ends (more for a pill in a label's font) and
// above and below.
inline constexpr int kPillHeight = 22;
inline constexpr int kPillPadX = 8;
inline constexpr int kLabelPillPadX = 10;
inline constexpr int kPillPadY = 2;
} // namespace rowsize

// A pill: `rect` rounded at half its height and filled.
void paintPillShape(QPainter* painter, const QRect& rect, const QColor& fill);
// A pill with `text` in the middle.
void paintPill(QPainter* painter, const QRect& rect, const QColor& fill, const QColor& ink,
               const QFont& font, const QString& text);

// How a card row's card looks: filled in the theme's card colour, unless the list sits on a card
// of its own; with the hover layer under the pointer, unless the row opens nothing.
struct RowCardLook
{
    bool filled = true;
    bool hovers = true;
};

// The theme's font of `role` at `weight`.
QFont rowFont(const OrvaneTheme& theme, TextRole role, QFont::Weight weight);

// The fonts the card rows of records share: the record's name over its subtitle, and the text of
// its pills; with their heights, a pill's with a pixel above and below.
struct RowFonts
{
    QFont name, subtitle, pill;
    int nameHeight = 0, subtitleHeight = 0, pillHeight = 0;
};
RowFonts rowFontsOf(const OrvaneTheme& theme);

// The currency unit beside an amount drawn in `amount`: regular, at three quarters of its size.
QFont rowUnitFont(QFont amount);

// A card row's card, `gap` above the next row, and the room inside it `padX` and `padY` from its
// edges.
struct RowCardBox
{
    QRect card, inner;
};
RowCardBox rowCardBox(const QRect& row, int gap = rowsize::kCardGap, int padX = rowsize::kPadX,
                      int padY = rowsize::kPadY);

// A table row's name cell with a pill after the name, as close to it as the cell leaves room:
// paints the pill (`pillHeight` tall, its text in `pillFont`) and gives the box left for the name.
QRect paintNamePill(QPainter* painter, const QRect& cell, Qt::LayoutDirection direction,
                    const QFont& nameFont, const QString& name, const QFont& pillFont,
                    int pillHeight, const QColor& fill, const QColor& ink, const QString& pill);

// The card of a card row at `card`, as `look` says; its rounded shape, for the ring painted over
// it.
QPainterPath paintRowCard(QPainter* painter, const QStyleOptionViewItem& option, const QRect& card,
                          RowCardLook look = {});

// The ring on the keyboard's row, one pixel inside the row's `card` with corners of `radius`;
// only while the focus came by the keyboard.
void paintRowFocusRing(QPainter* painter, const QStyleOptionViewItem& option, const QRectF& card,
                       qreal radius);

// The painter set up for one row and put back as it was once the row is painted: smoothed, and
// laid out in the row's direction.
class RowPainting
{
public:
    RowPainting(QPainter* painter, const QStyleOptionViewItem& option);
    ~RowPainting();
    RowPainting(const RowPainting&) = delete;
    RowPainting& operator=(const RowPainting&) = delete;

protected:
    QPainter* m_painter;
};

// A card row's painting: its card first (paintRowCard), and once the row is painted the
// keyboard's ring over the card.
class RowCardPainting : public RowPainting
{
public:
    RowCardPainting(QPainter* painter, const QStyleOptionViewItem& option, const QRect& card,
                    RowCardLook look = {});
    ~RowCardPainting();

    // The card's corner radius.
    qreal radius() const { return m_radius; }

private:
    const QStyleOptionViewItem& m_option;
    QRect m_card;
    qreal m_radius;
};

} // namespace orvane
