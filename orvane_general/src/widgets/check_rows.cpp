/*
 * Measures and paints list rows made of a tick box at the leading side and a title over a
 * subtitle, either on a card or plain. Measuring uses only font heights and constants, not the
 * row's data, so the rows of one look come out equally tall. Painting insets the row's rectangle
 * by the same paddings and gap that measuring added, so the two have to change together.
 */
#include "widgets/check_rows.h"

#include "widgets/home_card_parts.h"
#include "widgets/picker_sheet_parts.h"
#include "widgets/row_painting.h"
#include "widgets/theme_application.h"
#include "widgets/theme_cached.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace orvane {

namespace {

// The tick box's place at the leading side, wider than the box itself.
constexpr int kCheckBoxSlot = 24;
constexpr int kCheckBoxGap = 12;
constexpr int kCheckCardPadY = 10;
constexpr int kCheckPlainPadX = 4;
constexpr int kCheckPlainPadY = 8;

// The pickers' title over subtitle.
const PickerRowFonts& checkFonts()
{
    return themeCached<PickerRowFonts>(TextRole::bodyLarge, [](const OrvaneTheme& theme) {
        return pickerRowFonts(theme, TextRole::bodySmall);
    });
}

} // namespace

CheckRowDelegate::CheckRowDelegate(Look look, QObject* parent)
    : PagedRowDelegate(parent), m_look(look)
{
}

QSize CheckRowDelegate::measureRow(const QStyleOptionViewItem&, const QModelIndex&) const
{
    const PickerRowFonts& f = checkFonts();
    const int texts = f.titleHeight + rowsize::kTextGap + f.subtitleHeight;
    // Text heights and gap adding up to 40, for instance, give a plain row of 40 + 2 * 8 = 56.
    if (m_look == Look::plain)
        return QSize(0, std::max(texts, kCheckBoxSlot) + 2 * kCheckPlainPadY);
    // The same 40 on a card gives 40 + 2 * 10 = 60 plus the gap between cards; texts lower than 24
    // would leave the tick slot to set the height.
    return QSize(0, std::max(texts, kCheckBoxSlot) + 2 * kCheckCardPadY + rowsize::kCardGap);
}

void CheckRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const
{
    const OrvaneTheme& theme = currentOrvaneTheme();
    const PickerRowFonts& f = checkFonts();
    const bool tickable = index.data(kTickableRole).toBool();
    const bool cards = m_look == Look::cards;
    const RowCardBox box =
        cards ? rowCardBox(option.rect, rowsize::kCardGap, rowsize::kPadX, kCheckCardPadY)
              : rowCardBox(option.rect, 0, kCheckPlainPadX, kCheckPlainPadY);
    // Only a row whose box can change answers the pointer.
    const RowCardPainting painting(painter, option, box.card,
                                   RowCardLook{.filled = cards, .hovers = tickable});
    const Qt::LayoutDirection direction = option.direction;
    const QRect tick =
        boxFromStart(box.inner, direction, 0, kCheckBoxSlot, box.inner.top(), box.inner.height());
    paintRowCheckBox(painter, option, tick, index.data(kTickedRole).toBool(), tickable);
    const int start = kCheckBoxSlot + kCheckBoxGap;
    // Texts start 24 + 12 = 36 from the leading edge. Only the horizontal extent of this rectangle
    // is used, and an inner box narrower than 36 gives width 0, not a negative one.
    const QRect texts =
        boxFromStart(box.inner, direction, start, std::max(0, box.inner.width() - start), 0, 0);
    // Centres title, gap and subtitle as one block: 40 of text in an inner height of 44 starts 2
    // below its top.
    const int top = box.inner.top() +
                    (box.inner.height() - f.titleHeight - rowsize::kTextGap - f.subtitleHeight) / 2;
    const int align = Qt::AlignLeading | Qt::AlignVCenter;
    paintRowText(painter, QRect(texts.left(), top, texts.width(), f.titleHeight), align, f.title,
                 theme.scheme.onSurface, index.data(Qt::DisplayRole).toString());
    const QVariant ink = index.data(kSubtitleInkRole);
    paintRowText(painter,
                 QRect(texts.left(), top + f.titleHeight + rowsize::kTextGap, texts.width(),
                       f.subtitleHeight),
                 align, f.subtitle, ink.isValid() ? ink.value<QColor>() : mutedColor(),
                 index.data(kSubtitleRole).toString());
}

} // namespace orvane
