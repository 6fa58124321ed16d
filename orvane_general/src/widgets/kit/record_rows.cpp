/*
 * Turns a record's face into values by role, and paints those values as a card. The model answers
 * through data(), and the delegate reads the same roles back in measureRow() and paint(), so a new
 * piece of a card needs a role, a case in data() and a place in both. Measuring and painting take
 * their heights from the same RecordFonts, so a line added to one must be added to the other.
 */
#include "widgets/kit/record_rows.h"

#include "formatting/currency_unit.h"
#include "widgets/empty_state_view.h"
#include "widgets/money_formatter_scope.h"
#include "widgets/theme_cached.h"

#include <QPainter>

#include <algorithm>

namespace orvane {
namespace {

constexpr int kLineGap = 4;

struct RecordFonts
{
    QFont titleMedium, titleSmall, detail, pill, amount, unit;
    int titleMediumHeight = 0, titleSmallHeight = 0, lineHeight = 0, amountHeight = 0;
};

const RecordFonts& recordFonts()
{
    return themeCached<RecordFonts>(TextRole::titleMedium, [](const OrvaneTheme& theme) {
        RecordFonts f;
        f.titleMedium = theme.font(TextRole::titleMedium);
        f.titleSmall = theme.font(TextRole::titleSmall);
        f.detail = theme.font(TextRole::bodySmall);
        f.pill = theme.font(TextRole::labelSmall);
        f.amount = theme.font(TextRole::titleMedium);
        f.amount.setWeight(QFont::Bold);
        f.unit = theme.font(TextRole::bodySmall);
        f.titleMediumHeight = QFontMetrics(f.titleMedium).height();
        f.titleSmallHeight = QFontMetrics(f.titleSmall).height();
        // The second line is as tall as the taller of the detail and the padded pill: with a
        // detail of 16, a pill text of 14 and a padding of 2, max(16, 18) gives 18.
        f.lineHeight = std::max(QFontMetrics(f.detail).height(),
                                QFontMetrics(f.pill).height() + 2 * rowsize::kPillPadY);
        f.amountHeight = QFontMetrics(f.amount).height();
        return f;
    });
}

// Any title role other than titleSmall is measured and painted as titleMedium.
bool smallTitle(const QModelIndex& index)
{
    return index.data(RecordRowDelegate::kTitleTextRole).toInt() == int(TextRole::titleSmall);
}

// Resolves leading and trailing to a fixed side for the row's direction: in a right-to-left row,
// AlignLeading becomes the right edge.
Qt::Alignment aligned(Qt::LayoutDirection direction, Qt::Alignment side)
{
    return QStyle::visualAlignment(direction, side) | Qt::AlignVCenter;
}

} // namespace

QVariant RecordRowDelegate::data(const RecordFace& face, int role, const MoneyFormatter& money)
{
    switch (role) {
    case Qt::DisplayRole:
    case kTitleRole:
        return face.title;
    case kTitleTextRole:
        return int(face.titleRole);
    case kDetailRole:
        return face.detail;
    case kPillRole:
        return face.pill;
    case kPillInkRole:
        return face.pillInk;
    case kAmountRole:
        return face.amount;
    // Empty parts are skipped so that no separator is doubled, while the amount is spoken even
    // when it is zero.
    case Qt::AccessibleTextRole: {
        QStringList said{face.title};
        for (const QString& part : {face.detail, face.pill})
            if (!part.isEmpty())
                said << part;
        said << money.formatWithUnit(face.amount);
        return said.join(QStringLiteral("، "));
    }
    default:
        return {};
    }
}

QSize RecordRowDelegate::measureRow(const QStyleOptionViewItem&, const QModelIndex& index) const
{
    const RecordFonts& f = recordFonts();
    const int title = smallTitle(index) ? f.titleSmallHeight : f.titleMediumHeight;
    // The texts and the amount stand side by side, so the taller decides: a title of 24 and a line
    // of 18 need 24 + 4 + 18 = 46, against an amount of 24.
    const int content = std::max(title + kLineGap + f.lineHeight, f.amountHeight);
    return QSize(0, content + 2 * rowsize::kPadY + rowsize::kCardGap);
}

void RecordRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const
{
    const OrvaneTheme& theme = currentOrvaneTheme();
    const RecordFonts& f = recordFonts();
    const Qt::LayoutDirection direction = option.direction;
    const MoneyFormatter money = MoneyFormatterScope::of(option.widget);
    const auto [card, inner] = rowCardBox(option.rect);
    // Must stay a named local: a temporary would be destroyed at the end of this statement, before
    // the texts are drawn.
    const RowCardPainting painting(painter, option, card);

    // The amount at the end, bold, then its unit, smaller and fainter.
    const qint64 rials = index.data(kAmountRole).toLongLong();
    const QString amount = money.format(rials);
    // The leading space is measured with the unit, so it forms the gap between the unit and the
    // amount.
    const QString unit = QStringLiteral(" ") + currencyUnitLabel(money.unit());
    const int amountWidth = QFontMetrics(f.amount).horizontalAdvance(amount) + 2;
    const int unitWidth = QFontMetrics(f.unit).horizontalAdvance(unit) + 2;
    const int middle = inner.center().y();
    painter->setPen(theme.scheme.onSurfaceVariant);
    painter->setFont(f.unit);
    // The unit and the amount use boxes of the same height around the card's middle, which centres
    // the smaller unit on the amount.
    painter->drawText(
        boxFromEnd(inner, direction, 0, unitWidth, middle - f.amountHeight / 2, f.amountHeight),
        aligned(direction, Qt::AlignTrailing) | Qt::TextSingleLine, unit);
    painter->setPen(theme.scheme.onSurface);
    painter->setFont(f.amount);
    painter->drawText(boxFromEnd(inner, direction, unitWidth, amountWidth,
                                 middle - f.amountHeight / 2, f.amountHeight),
                      aligned(direction, Qt::AlignTrailing) | Qt::TextSingleLine, amount);

    // The title, then the detail and the pill, from the start up to the amount.
    const int textsWidth =
        std::max(0, inner.width() - amountWidth - unitWidth - rowsize::kFiguresGap);
    const bool small = smallTitle(index);
    const QFont& titleFont = small ? f.titleSmall : f.titleMedium;
    const int titleHeight = small ? f.titleSmallHeight : f.titleMediumHeight;
    // Centres the two lines as one block: in a height of 50, a title of 24 and a line of 18 leave
    // 4, so the title starts 2 below the top.
    const int top = inner.top() + (inner.height() - titleHeight - kLineGap - f.lineHeight) / 2;
    painter->setPen(theme.scheme.onSurface);
    painter->setFont(titleFont);
    painter->drawText(boxFromStart(inner, direction, 0, textsWidth, top, titleHeight),
                      aligned(direction, Qt::AlignLeading) | Qt::TextSingleLine,
                      QFontMetrics(titleFont).elidedText(index.data(kTitleRole).toString(),
                                                         Qt::ElideRight, textsWidth));
    const int lineTop = top + titleHeight + kLineGap;
    const QString detail = index.data(kDetailRole).toString();
    const int detailWidth =
        std::min(QFontMetrics(f.detail).horizontalAdvance(detail) + 2, textsWidth);
    painter->setPen(theme.scheme.onSurfaceVariant);
    painter->setFont(f.detail);
    painter->drawText(boxFromStart(inner, direction, 0, detailWidth, lineTop, f.lineHeight),
                      aligned(direction, Qt::AlignLeading) | Qt::TextSingleLine,
                      QFontMetrics(f.detail).elidedText(detail, Qt::ElideRight, detailWidth));
    if (const QString pill = index.data(kPillRole).toString(); !pill.isEmpty()) {
        const QColor ink = index.data(kPillInkRole).value<QColor>();
        // The detail takes its room first and the pill gets the rest: with 150 for the texts and a
        // detail of 100, the pill starts at 108 and is at most 42 wide. With no detail, the gap of
        // 8 is dropped.
        const int offset = detailWidth + (detail.isEmpty() ? 0 : 8);
        const int width =
            std::min(QFontMetrics(f.pill).horizontalAdvance(pill) + 2 * rowsize::kPillPadX,
                     std::max(0, textsWidth - offset));
        paintPill(painter, boxFromStart(inner, direction, offset, width, lineTop, f.lineHeight),
                  faded(ink, 0.12), ink, f.pill, pill);
    }
}

// Called by the makeRecordRows() template for each value its model is asked for, which spares the
// header the scope's include. `list` is null until the rows widget exists, and again after it is
// destroyed.
MoneyFormatter recordRowsMoney(const QWidget* list)
{
    return MoneyFormatterScope::of(list);
}

// Has no parent when returned; makeRecordRows() hands it straight to the rows through
// setEmptyView().
QWidget* recordRowsEmptyView(const QString& icon, const QString& text)
{
    return new EmptyStateView(icon, text);
}

} // namespace orvane
