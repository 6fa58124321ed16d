#include "widgets/row_painting.h"

#include "theme/orvane_colors.h"
#include "widgets/material_icons.h"
#include "widgets/paged_list_view.h"
#include "widgets/theme_application.h"

#include <QPainter>
#include <QPainterPath>
#include <QStyle>

namespace orvane {

QPixmap RowIcons::get(const QString& name, const QColor& color, int size) const
{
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
    if (view && QModelIndex(view->hoveredButtonRow()) == index && view->hoveredButton() == name) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(faded(currentOrvaneTheme().scheme.onSurface, 0.08));
        painter->drawEllipse(QRectF(rect).adjusted(2, 2, -2, -2));
    }
    painter->drawPixmap(QRect(rect.center().x() - iconSize / 2 + 1,
                              rect.center().y() - iconSize / 2 + 1, iconSize, iconSize),
                        icon);
}

void paintPillShape(QPainter* painter, const QRect& rect, const QColor& fill)
{
    QPainterPath shape;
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

QFont rowFont(const OrvaneTheme& theme, TextRole role, QFont::Weight weight)
{
    QFont font = theme.font(role);
    font.setWeight(weight);
    return font;
}

RowFonts rowFontsOf(const OrvaneTheme& theme)
{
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
    if (amount.pixelSize() > 0)
        amount.setPixelSize(qRound(amount.pixelSize() * 0.75));
    else
        amount.setPointSizeF(amount.pointSizeF() * 0.75);
    return amount;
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
    painter->drawRoundedRect(card.adjusted(1, 1, -1, -1), radius - 1, radius - 1);
}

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

RowCardPainting::RowCardPainting(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QRect& card, RowCardLook look)
    : RowPainting(painter, option), m_option(option), m_card(card),
      m_radius(currentOrvaneTheme().tokens.borderRadiusLg())
{
    paintRowCard(painter, option, card, look);
}

RowCardPainting::~RowCardPainting()
{
    paintRowFocusRing(m_painter, m_option, QRectF(m_card), m_radius);
}

} // namespace orvane
