/*
 * Supplies the search field, the paging and the painted rows of picker lists. Keys from the search
 * field go through pickerSearchKey, which moves the focus into the list or takes the first row,
 * while paging feeds one loadMore callback from both the footer and the list. To paint, fonts are
 * measured once with pickerRowFonts, the row height comes from pickerOptionHeight, and
 * paintPickerOption then draws background, avatar, end box, texts and focus ring in that order.
 * Colours are read from the current theme at each paint but fonts are passed in, so they need
 * measuring again after a theme change.
 */
#include "widgets/picker_sheet_parts.h"

#include "widgets/picker_option_row.h"
#include "widgets/row_painting.h"
#include "widgets/search_field.h"
#include "widgets/theme_application.h"

#include <QFontMetrics>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace orvane {

QLineEdit* addPickerSearchField(QVBoxLayout* column, const QString& key, const QString& label,
                                QWidget* parent)
{
    QLineEdit* search = makeSearchField(key, label, parent);
    auto* row = new QVBoxLayout;
    row->setContentsMargins(16, 0, 16, 8);
    row->addWidget(search);
    column->addLayout(row);
    return search;
}

bool pickerSearchKey(int key, const ListStates& states, PagedListView& list,
                     const std::function<void()>& takeFirst)
{
    if (key != Qt::Key_Down && key != Qt::Key_Return && key != Qt::Key_Enter)
        return false;
    // With no row to act on, the key still counts as handled, so Enter cannot take a row that is
    // not on screen. The model pointer is tested before its row count because a list may have no
    // model yet.
    if (!states.showsList() || !list.model() || list.model()->rowCount() == 0)
        return true;
    if (key == Qt::Key_Down)
        list.enterRows();
    else
        takeFirst();
    return true;
}

PagedListFooter* pagePickerList(PagedListView& list, const QString& footerKey, int loadMoreDistance,
                                std::function<void(bool retry)> loadMore)
{
    list.setLoadMoreDistance(loadMoreDistance);
    list.setBottomPadding(8);
    // True marks a retry asked for through the footer; the two automatic triggers below pass
    // false. Each closure keeps its own copy of loadMore, so whatever it captures must outlive the
    // footer.
    auto* footer = new PagedListFooter([loadMore] { loadMore(true); });
    footer->setObjectName(footerKey);
    // Reaching the footer and nearing the end of the scroll may both ask for the same page, so
    // loadMore has to tolerate repeated calls.
    footer->setOnReachedEnd([loadMore] { loadMore(false); });
    list.setFooter(footer);
    // The view says so only when the scroll ends that near.
    QObject::connect(&list, &PagedListView::nearEnd, footer, [loadMore] { loadMore(false); });
    return footer;
}

int PickerRowFonts::textsHeight(bool withSubtitle) const
{
    // The 2 is the gap between the lines and must match the one paintPickerRowTexts adds: a title
    // of 24 and a subtitle of 16 take 42.
    return titleHeight + (withSubtitle ? 2 + subtitleHeight : 0);
}

PickerRowFonts pickerRowFonts(const OrvaneTheme& theme, TextRole subtitle)
{
    PickerRowFonts fonts;
    fonts.title = theme.font(TextRole::bodyLarge);
    fonts.subtitle = theme.font(subtitle);
    fonts.titleHeight = QFontMetrics(fonts.title).height();
    fonts.subtitleHeight = QFontMetrics(fonts.subtitle).height();
    return fonts;
}

QRectF pickerRowShape(const QRect& row)
{
    // One pixel off the top and bottom leaves 2 between the shapes of neighbouring rows.
    return QRectF(row).adjusted(4, 1, -4, -1);
}

void paintPickerRowHover(QPainter* painter, const QStyleOptionViewItem& option, qreal alpha)
{
    if (!(option.state & (QStyle::State_MouseOver | QStyle::State_Sunken)))
        return;
    QPainterPath hover;
    hover.addRoundedRect(pickerRowShape(option.rect), 12, 12);
    painter->fillPath(hover, PagedRowDelegate::faded(currentOrvaneTheme().scheme.onSurface, alpha));
}

void paintPickerRowTexts(QPainter* painter, Qt::LayoutDirection direction, const QRect& area,
                         const PickerRowFonts& fonts, const QString& title, const QString& subtitle)
{
    const OrvaneColorScheme& s = currentOrvaneTheme().scheme;
    // The leading side is resolved to an absolute one, so the painter's own layout direction does
    // not flip it again.
    const Qt::Alignment leading =
        QStyle::visualAlignment(direction, Qt::AlignLeading) | Qt::AlignVCenter;
    // The + 1 makes up for QRect::center() rounding down. In an area from 0, 56 high, the centre
    // is 27; texts of 42 start at 27 - 21 + 1 = 7 and leave 7 below.
    int y = area.center().y() - fonts.textsHeight(!subtitle.isEmpty()) / 2 + 1;
    painter->setFont(fonts.title);
    painter->setPen(s.onSurface);
    painter->drawText(QRect(area.left(), y, area.width(), fonts.titleHeight),
                      leading | Qt::TextSingleLine,
                      QFontMetrics(fonts.title).elidedText(title, Qt::ElideRight, area.width()));
    if (subtitle.isEmpty())
        return;
    y += fonts.titleHeight + 2;
    painter->setFont(fonts.subtitle);
    painter->setPen(s.onSurfaceVariant);
    painter->drawText(
        QRect(area.left(), y, area.width(), fonts.subtitleHeight), leading | Qt::TextSingleLine,
        QFontMetrics(fonts.subtitle).elidedText(subtitle, Qt::ElideRight, area.width()));
}

void paintPickerRowFocus(QPainter* painter, const QStyleOptionViewItem& option)
{
    paintRowFocusRing(painter, option, pickerRowShape(option.rect), 12);
}

// The painted option rows take the measures of the widget one.
using Option = PickerOptionRow;

int pickerOptionHeight(int textsHeight)
{
    // Texts of 24 give max(40, 24) + 16 = 56, just the minimum; texts of 42 give 58, so larger
    // fonts make the row grow.
    return std::max(Option::kMinHeight,
                    std::max(Option::kAvatarSize, textsHeight) + 2 * Option::kPadY);
}

void paintPickerOption(QPainter* painter, const QStyleOptionViewItem& option,
                       const PickerRowFonts& fonts, const PickerOption& row)
{
    const OrvaneColorScheme& s = currentOrvaneTheme().scheme;
    const Qt::LayoutDirection direction = option.direction;
    // The matching restore gives the delegate its painter back without the hint, direction, font
    // and pen set on the way, including anything paintEnd changes.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setLayoutDirection(direction);
    // Only one branch paints a background: a selected row mixes the hover into its tint instead of
    // laying a second layer over it.
    if (row.selected) {
        // As the option row widget paints its chosen state: a primary tint, darkened on hover.
        QColor fill = s.primary;
        fill.setAlphaF(0.12);
        if (option.state & (QStyle::State_MouseOver | QStyle::State_Sunken))
            fill = overlayColor(fill, s.onSurface, 0.08);
        QPainterPath shape;
        shape.addRoundedRect(pickerRowShape(option.rect), 12, 12);
        painter->fillPath(shape, fill);
    } else {
        paintPickerRowHover(painter, option, 0.08);
    }
    const QRect inner =
        option.rect.adjusted(Option::kPadX, Option::kPadY, -Option::kPadX, -Option::kPadY);
    const int avatar = Option::kAvatarSize;
    // Centred with the same rounding as the texts: in a row of 56 from 0, inner runs from 8 to 47,
    // its centre is 27, and the avatar starts at 27 - 20 + 1 = 8.
    painter->drawPixmap(PagedRowDelegate::boxFromStart(inner, direction, 0, avatar,
                                                       inner.center().y() - avatar / 2 + 1, avatar),
                        pickerAvatarPixmap(row.icon, s.secondaryContainer, s.onSecondaryContainer,
                                           painter->device()->devicePixelRatioF()));
    // The gap is added only when an end box exists. The width stays reserved even without a
    // paintEnd, so titles can line up across rows.
    const int end = row.endWidth > 0 ? row.endWidth + Option::kGap : 0;
    if (row.endWidth > 0 && row.paintEnd)
        row.paintEnd(PagedRowDelegate::boxFromEnd(inner, direction, 0, row.endWidth, inner.top(),
                                                  inner.height()));
    // In a row 400 wide, inner is 368, the texts start at 56 and a check takes 22 + 16 = 38,
    // leaving 274. The floor of 0 below keeps a very narrow row from giving a negative width.
    const int start = avatar + Option::kGap;
    paintPickerRowTexts(painter, direction,
                        PagedRowDelegate::boxFromStart(inner, direction, start,
                                                       std::max(0, inner.width() - start - end),
                                                       inner.top(), inner.height()),
                        fonts, row.title, row.subtitle);
    // Painted last so that no tint or pixmap covers the ring.
    paintPickerRowFocus(painter, option);
    painter->restore();
}

int pickerCheckWidth()
{
    // Meant as a PickerOption's endWidth, so that the box paintPickerCheck receives is exactly as
    // wide as the mark.
    return Option::kCheckSize;
}

void paintPickerCheck(QPainter* painter, const QRect& end)
{
    // Only the height is centred: in a box 40 high the mark starts 9 down. Across, it sits at the
    // box's left edge.
    painter->drawPixmap(QRect(end.left(), end.top() + (end.height() - Option::kCheckSize) / 2,
                              Option::kCheckSize, Option::kCheckSize),
                        pickerCheckPixmap(currentOrvaneTheme().scheme.primary));
}

} // namespace orvane
