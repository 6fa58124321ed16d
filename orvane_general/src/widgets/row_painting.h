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
