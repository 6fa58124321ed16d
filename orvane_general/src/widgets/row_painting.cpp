/*
 * Paints the parts that list rows are made of: cards, text, pills, icons, check boxes and the
 * focus ring. Text widths, shortened texts and icon pixmaps are kept after their first use, so
 * repainting a row seldom measures or renders again. The text caches are shared by all callers and
 * have no lock, so painting belongs on one thread. Many of the functions leave their pen, brush or
 * font set on the painter; a RowPainting object around the whole row puts the painter's state back
 * at the end.
 */
#include "widgets/row_painting.h"

#include "theme/orvane_colors.h"
#include "widgets/material_icons.h"
#include "widgets/paged_list_view.h"
#include "widgets/theme_application.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QStyleOptionButton>

#include <algorithm>

namespace orvane {

namespace {

// A text in one font.
struct TextKey
{
    QString text;
    QFont font;
    friend bool operator==(const TextKey&, const TextKey&) = default;
};

// QHash finds this overload through the key's own namespace. It has to cover the same fields as
// the comparison, so that equal keys hash alike.
size_t qHash(const TextKey& key, size_t seed = 0)
{
    return qHashMulti(seed, key.text, key.font);
}

// A text cut to a width.
struct ElidedKey
{
    QString text;
    QFont font;
    int width = 0;
    Qt::TextElideMode mode = Qt::ElideRight;
    friend bool operator==(const ElidedKey&, const ElidedKey&) = default;
};

size_t qHash(const ElidedKey& key, size_t seed = 0)
{
    return qHashMulti(seed, key.text, key.font, key.width, int(key.mode));
}

// Some screens' worth of rows: a cache that fills up starts over rather than keep an order of
// use, which would cost on every look-up.
constexpr qsizetype kTextsKept = 2048;

// The reference points into the table and holds only until the next insertion, which may clear or
// rehash it; both callers return a copy. `make` runs only on a miss and reads the caller's
// arguments, not the key that is moved from.
template<typename Key, typename Value> Value& keptText(QHash<Key, Value>& texts, Key key, auto make)
{
    auto found = texts.find(key);
    if (found != texts.end())
        return *found;
    // Checked only after a miss, so a text already kept never empties the table. The new entry
    // that finds 2048 others clears them and becomes the first.
    if (texts.size() >= kTextsKept)
        texts.clear();
    return *texts.insert(std::move(key), make());
}

} // namespace

// The font is part of the key, so a changed theme font is measured afresh instead of getting the
// old width.
int rowTextWidth(const QFont& font, const QString& text)
{
    static QHash<TextKey, int> widths;
    return keptText(widths, TextKey{text, font},
                    [&] { return QFontMetrics(font).horizontalAdvance(text); });
}

// Each width is an entry of its own, so resizing a list adds new ones for the same text.
QString elidedRowText(const QFont& font, const QString& text, int width, Qt::TextElideMode mode)
{
    static QHash<ElidedKey, QString> elided;
    return keptText(elided, ElidedKey{text, font, width, mode},
                    [&] { return QFontMetrics(font).elidedText(text, mode, width); });
}

QPixmap RowIcons::get(const QString& name, const QColor& color, int size) const
{
    // The colour is written with its alpha, so a faded icon and a solid one of the same colour
    // stay apart.
    const QString key = name + u'|' + color.name(QColor::HexArgb) + u'|' + QString::number(size);
    auto found = m_made.constFind(key);
    if (found == m_made.cend())
        found = m_made.insert(key, materialIcon(name, color, size).pixmap(size));
    return *found;
}

void paintRowButton(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index,
                    const QString& name, const QRect& rect, const QPixmap& icon, int iconSize)
{
    const auto* view = qobject_cast<const PagedListView*>(option.widget);
    // Both the row and the name must match, since one row can hold several buttons.
    if (view && QModelIndex(view->hoveredButtonRow()) == index && view->hoveredButton() == name) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(faded(currentOrvaneTheme().scheme.onSurface, 0.08));
        painter->drawEllipse(QRectF(rect).adjusted(2, 2, -2, -2));
    }
    // QRect::center() rounds down for even sizes, which the 1 makes up for: in a button 32 wide at
    // 0 the centre is 15, and an icon of 20 starts at 15 - 10 + 1 = 6, with 6 free on each side.
    painter->drawPixmap(QRect(rect.center().x() - iconSize / 2 + 1,
                              rect.center().y() - iconSize / 2 + 1, iconSize, iconSize),
                        icon);
}

void paintRowAvatar(QPainter* painter, const QRect& rect, const QColor& fill, const QPixmap& icon,
                    int iconSize)
{
    QPainterPath round;
    round.addEllipse(QRectF(rect));
    painter->fillPath(round, fill);
    // The pixmap is drawn at its own size, so `iconSize` must match it or the icon sits off
    // centre.
    painter->drawPixmap(rect.center() - QPoint(iconSize, iconSize) / 2 + QPoint(1, 1), icon);
}

void paintRowChevron(QPainter* painter, const RowIcons& icons, const QRect& rect,
                     Qt::LayoutDirection direction, const QColor& ink, int size)
{
    const QString chevron = direction == Qt::RightToLeft ? QStringLiteral("chevron_left")
                                                         : QStringLiteral("chevron_right");
    // The icon goes to the corner of `rect` and is neither centred nor scaled, so the caller
    // places `rect` exactly.
    painter->drawPixmap(rect.topLeft(), icons.get(chevron, ink, size));
}

void paintRowText(QPainter* painter, const QRect& rect, int alignment, const QFont& font,
                  const QColor& ink, const QString& text)
{
    painter->setPen(ink);
    painter->setFont(font);
    // The text must be shortened with the font it is drawn in, or the cut would not match the
    // width.
    painter->drawText(rect, alignment | Qt::TextSingleLine,
                      elidedRowText(font, text, rect.width()));
}

// Neither text is shortened here, so both boxes must be wide enough. The unit sits at the trailing
// edge of its box: right in a left-to-right row, left in a right-to-left one.
void paintRowAmount(QPainter* painter, const QRect& amountBox, const QRect& unitBox,
                    Qt::LayoutDirection direction, const QFont& amountFont, const QFont& unitFont,
                    const QString& amount, const QString& unit)
{
    const QColor ink = currentOrvaneTheme().scheme.onSurface;
    painter->setPen(ink);
    painter->setFont(amountFont);
    painter->drawText(amountBox, Qt::AlignCenter | Qt::TextSingleLine, amount);
    painter->setPen(faded(ink, 0.7));
    painter->setFont(unitFont);
    painter->drawText(
        unitBox,
        int(QStyle::visualAlignment(direction, Qt::AlignTrailing) | Qt::AlignVCenter) |
            Qt::TextSingleLine,
        unit);
}

QString inactivePillText()
{
    return QStringLiteral("غیرفعال");
}

void paintPillShape(QPainter* painter, const QRect& rect, const QColor& fill)
{
    QPainterPath shape;
    // Half the height as radius makes the ends half circles; dividing by 2.0 keeps the half pixel,
    // 9.5 for a height of 19.
    shape.addRoundedRect(QRectF(rect), rect.height() / 2.0, rect.height() / 2.0);
    painter->fillPath(shape, fill);
}

void paintPill(QPainter* painter, const QRect& rect, const QColor& fill, const QColor& ink,
               const QFont& font, const QString& text)
{
    paintPillShape(painter, rect, fill);
    painter->setPen(ink);
    painter->setFont(font);
    painter->drawText(rect, Qt::AlignCenter | Qt::TextSingleLine, text);
}

RowCardBox rowCardBox(const QRect& row, int gap, int padX, int padY)
{
    RowCardBox box;
    // The gap comes off the bottom only: a row 72 high with a gap of 8 has a card of 64, and a
    // `padY` of 12 leaves 40 inside.
    box.card = row.adjusted(0, 0, 0, -gap);
    box.inner = box.card.adjusted(padX, padY, -padX, -padY);
    return box;
}

// Paints the pill only and returns the box for the name, which the caller draws in `nameFont`. In
// a cell of 200 with a pill of 50, a name measuring 100 gets 104 and the pill starts at 108. A
// name of 300 is held to 142 and the pill runs from 146 to 196. In a cell too narrow for both, the
// name's box shrinks to 0 while the pill keeps its width.
QRect paintNamePill(QPainter* painter, const QRect& cell, Qt::LayoutDirection direction,
                    const QFont& nameFont, const QString& name, const QFont& pillFont,
                    int pillHeight, const QColor& fill, const QColor& ink, const QString& pill)
{
    const int width = rowTextWidth(pillFont, pill) + 2 * rowsize::kPillPadX;
    // A few pixels over the measured advance: shaping may round it up.
    const int nameWidth =
        std::min(rowTextWidth(nameFont, name) + 4, std::max(0, cell.width() - width - 8));
    paintPill(painter,
              PagedRowDelegate::boxFromStart(cell, direction, nameWidth + 4, width,
                                             cell.center().y() - pillHeight / 2, pillHeight),
              fill, ink, pillFont, pill);
    return PagedRowDelegate::boxFromStart(cell, direction, 0, nameWidth, cell.top(), cell.height());
}

QFont rowFont(const OrvaneTheme& theme, TextRole role, QFont::Weight weight)
{
    QFont font = theme.font(role);
    font.setWeight(weight);
    return font;
}

RowFonts rowFontsOf(const OrvaneTheme& theme)
{
    // The fonts and heights are a snapshot of this theme, so they have to be taken again when the
    // theme changes.
    RowFonts fonts;
    fonts.name = theme.font(TextRole::titleSmall);
    fonts.subtitle = theme.font(TextRole::bodySmall);
    fonts.pill = theme.font(TextRole::labelSmall);
    fonts.nameHeight = QFontMetrics(fonts.name).height();
    fonts.subtitleHeight = QFontMetrics(fonts.subtitle).height();
    fonts.pillHeight = QFontMetrics(fonts.pill).height() + 2;
    return fonts;
}

QFont rowUnitFont(QFont amount)
{
    amount.setWeight(QFont::Normal);
    // A font sized in points reports a pixel size of -1, so this tells which unit to scale. 18
    // pixels become 14, rounded from 13.5; 11 points become 8.25.
    if (amount.pixelSize() > 0)
        amount.setPixelSize(qRound(amount.pixelSize() * 0.75));
    else
        amount.setPointSizeF(amount.pointSizeF() * 0.75);
    return amount;
}

void paintRowCheckBox(QPainter* painter, const QStyleOptionViewItem& option, const QRect& rect,
                      bool ticked, bool enabled)
{
    // Drawn as for no widget, in a check box's palette: the list's own sheet and palette (its
    // transparent base) are not a check box's.
    const QStyle* style = QApplication::style();
    QStyleOptionButton box;
    box.direction = option.direction;
    box.palette = QApplication::palette("QCheckBox");
    box.state = (ticked ? QStyle::State_On : QStyle::State_Off) |
                (enabled ? QStyle::State_Enabled : QStyle::State_None);
    // The hover state is that of the whole row, so the box lights up wherever the pointer is on
    // it.
    if (enabled && (option.state & QStyle::State_MouseOver))
        box.state |= QStyle::State_MouseOver;
    const int side = style->pixelMetric(QStyle::PM_IndicatorWidth);
    const int height = style->pixelMetric(QStyle::PM_IndicatorHeight);
    // Only the centre of `rect` counts; the size of the box comes from the style.
    box.rect =
        QRect(rect.center().x() - side / 2 + 1, rect.center().y() - height / 2 + 1, side, height);
    style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, nullptr);
}

QPainterPath paintRowCard(QPainter* painter, const QStyleOptionViewItem& option, const QRect& card,
                          RowCardLook look)
{
    const OrvaneTheme& theme = currentOrvaneTheme();
    const qreal radius = theme.tokens.borderRadiusLg();
    QPainterPath shape;
    shape.addRoundedRect(QRectF(card), radius, radius);
    if (look.filled)
        painter->fillPath(shape, theme.cardColor);
    // The hover layer goes over the fill, which would hide it otherwise. The outline is returned
    // even when nothing was painted.
    if (look.hovers && (option.state & QStyle::State_MouseOver))
        painter->fillPath(shape, faded(theme.scheme.onSurface, 0.05));
    return shape;
}

void paintRowFocusRing(QPainter* painter, const QStyleOptionViewItem& option, const QRectF& card,
                       qreal radius)
{
    const auto* view = qobject_cast<const PagedListView*>(option.widget);
    if (!view || !view->showsFocusRing() || !(option.state & QStyle::State_HasFocus))
        return;
    painter->setPen(QPen(currentOrvaneTheme().scheme.primary, 2));
    painter->setBrush(Qt::NoBrush);
    // The path lies 1 inside the card, so the pen's outer edge meets the card's edge; a radius
    // smaller by 1 keeps the corners parallel.
    painter->drawRoundedRect(card.adjusted(1, 1, -1, -1), radius - 1, radius - 1);
}

// The painter must outlive this object, and any save() made in between needs its own restore()
// before the destructor runs.
RowPainting::RowPainting(QPainter* painter, const QStyleOptionViewItem& option) : m_painter(painter)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setLayoutDirection(option.direction);
}

RowPainting::~RowPainting()
{
    m_painter->restore();
}

// The base has saved the painter before the card is painted. Keep the object in a named variable
// while the content is drawn: a temporary would end at once and put the ring under the content.
RowCardPainting::RowCardPainting(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QRect& card, RowCardLook look)
    : RowPainting(painter, option), m_option(option), m_card(card),
      m_radius(currentOrvaneTheme().tokens.borderRadiusLg())
{
    paintRowCard(painter, option, card, look);
}

RowCardPainting::~RowCardPainting()
{
    // This runs before the base destructor restores the painter, so the ring is still antialiased.
    // A clip left on by the row's content would cut it too.
    paintRowFocusRing(m_painter, m_option, QRectF(m_card), m_radius);
}

} // namespace orvane
