/*
 * Draws received invoices as cards or as table rows and words the single line of facts that the
 * detail page's header shares. The model answers the text roles, while the painter reads the
 * record itself, so both take their wording from the same small helpers. Row heights and painting
 * use one cached set of fonts and heights, and have to stay in step: a change to the card's layout
 * belongs in measureRow and paintCard together.
 */
#include "features/received_invoices/received_invoice_rows.h"

#include "formatting/currency_unit.h"
#include "formatting/isolated_code.h"
#include "formatting/jalali_format.h"
#include "widgets/code_text.h"
#include "widgets/money_formatter_scope.h"
#include "widgets/row_painting.h"
#include "widgets/theme_application.h"
#include "widgets/theme_cached.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace orvane {
namespace {

// This gap is part of the row's own height: measureRow adds it and paintCard trims it off again
// before drawing the card.
constexpr int kReceivedGap = 12;
constexpr int kReceivedLineGap = 4;

// The gap parts the cards: above each but the first, so the list ends with its last card and
// what follows it on the page keeps the page's own spacing.
int gapAbove(const QModelIndex& index)
{
    return index.row() > 0 ? kReceivedGap : 0;
}

// These values index the cells handed to paintTable, so their order must match the list of columns
// below.
enum ReceivedColumn {
    kSellerColumn,
    kNumberColumn,
    kDateColumn,
    kLinesColumn,
    kChangeColumn,
    kTotalColumn
};

const std::vector<RowColumn>& receivedColumns()
{
    // Static, so the headings are built once and the returned reference stays valid.
    static const std::vector<RowColumn> columns{
        {QStringLiteral("فروشنده"), 0, 2, Qt::AlignLeading},
        {QStringLiteral("شماره فاکتور"), 0, 1, Qt::AlignLeading},
        {QStringLiteral("تاریخ"), 90, 0, Qt::AlignLeading},
        {QStringLiteral("اقلام"), 64, 0, Qt::AlignLeading},
        {QString(), 80, 0, Qt::AlignLeading},
        {QStringLiteral("مبلغ کل"), 150, 0, Qt::AlignTrailing}};
    return columns;
}

QString changedText()
{
    return QStringLiteral("تغییر کرده");
}

QString sellerNumberOf(const ReceivedInvoice& invoice)
{
    // A missing number becomes an empty string, so callers need a single isEmpty() test for both a
    // missing and a blank one.
    return invoice.sellerNumber ? *invoice.sellerNumber : QString();
}

QString dayOf(const ReceivedInvoice& invoice)
{
    // Converted to local time before the date is taken: 21:00 UTC is 00:30 of the next day at
    // +03:30, and that next day is shown.
    return formatJalali(invoice.date.toLocalTime().date());
}

QString linesOf(const ReceivedInvoice& invoice)
{
    // Uses the count carried by the invoice, so the lines themselves need not be there.
    return QString::number(invoice.lineCount) + QStringLiteral(" قلم");
}

QString receivedSubtitle(const ReceivedInvoice& invoice)
{
    return receivedInvoiceLine(invoice, {linesOf(invoice)});
}

// Heights are kept beside the fonts they were measured from, so measuring and painting a row
// cannot disagree about them.
struct ReceivedFonts
{
    QFont title, small, amount, unit, change;
    int titleHeight = 0, smallHeight = 0, amountHeight = 0;
};

const ReceivedFonts& receivedFonts()
{
    return themeCached<ReceivedFonts>(TextRole::titleSmall, [](const OrvaneTheme& theme) {
        ReceivedFonts made;
        made.title = rowFont(theme, TextRole::titleSmall, QFont::DemiBold);
        made.small = theme.font(TextRole::bodySmall);
        made.amount = rowFont(theme, TextRole::bodyLarge, QFont::Bold);
        made.unit = theme.font(TextRole::bodyMedium);
        made.change = theme.font(TextRole::labelSmall);
        made.titleHeight = QFontMetrics(made.title).height();
        made.smallHeight = QFontMetrics(made.small).height();
        made.amountHeight = QFontMetrics(made.amount).height();
        return made;
    });
}

// The amount first in reading order, then its unit, smaller and fainter, against the end of
// `area` on the line from `top`; the width taken.
int paintReceivedTotal(QPainter* painter, const QRect& area, Qt::LayoutDirection direction, int top,
                       qint64 rials, const MoneyFormatter& money)
{
    const OrvaneTheme& theme = currentOrvaneTheme();
    const ReceivedFonts& f = receivedFonts();
    const QString amount = money.format(rials);
    const QString unit = currencyUnitLabel(money.unit());
    // Measured as drawn, with a pixel to spare: a measure rounded down cuts the last digit.
    const int unitWidth =
        QFontMetrics(f.unit, painter->device()).horizontalAdvance(QLatin1Char(' ') + unit) + 2;
    // The unit keeps its full width and the amount gets what is left, down to zero. In an area of
    // 150 with a unit of 40, an amount measuring 80 takes 82, and one measuring 130 is cut to 110
    // and elided.
    const int amountWidth =
        std::min(QFontMetrics(f.amount, painter->device()).horizontalAdvance(amount) + 2,
                 std::max(0, area.width() - unitWidth));
    painter->setPen(PagedRowDelegate::faded(theme.scheme.onSurface, 0.7));
    painter->setFont(f.unit);
    // The unit's box lies at the very end of the area, and the amount's box starts where it stops,
    // which mirrors correctly in both directions.
    drawElidedText(painter,
                   PagedRowDelegate::boxFromEnd(area, direction, 0, unitWidth, top, f.amountHeight),
                   Qt::AlignTrailing | Qt::AlignVCenter, unit);
    painter->setPen(theme.scheme.onSurface);
    painter->setFont(f.amount);
    drawElidedText(
        painter,
        PagedRowDelegate::boxFromEnd(area, direction, unitWidth, amountWidth, top, f.amountHeight),
        Qt::AlignTrailing | Qt::AlignVCenter, amount);
    // The card uses this width to work out how much room its texts have.
    return unitWidth + amountWidth;
}

} // namespace

// Joins the number, the day and the caller's extra parts. Without a seller number the line starts
// at the date, so no label is left standing without its value.
QString receivedInvoiceLine(const ReceivedInvoice& invoice, const QStringList& more)
{
    QStringList parts;
    if (!sellerNumberOf(invoice).isEmpty())
        parts << QStringLiteral("فاکتور ") + sellerNumberOf(invoice);
    parts << dayOf(invoice) << more;
    QStringList isolated;
    // U+2068 and U+2069 isolate a part and let it take its direction from its own first strong
    // character, so a Latin invoice number cannot reorder the date or the dots around it.
    for (const QString& part : parts)
        isolated << QChar(0x2068) + part + QChar(0x2069);
    // A right-to-left mark first: isolates alone leave the line's direction to its dots.
    return QChar(0x200F) + isolated.join(QStringLiteral(" · "));
}

ReceivedInvoiceRowDelegate::Model*
ReceivedInvoiceRowDelegate::makeModel(std::function<QString(const QString&)> key, QObject* parent)
{
    // The key function is copied into the model's lambda, so it may outlive the call that passed
    // it in.
    return new Model([key](const ReceivedInvoice& invoice) { return key(invoice.id); },
                     [](const ReceivedInvoice& invoice, int role) -> QVariant {
                         switch (role) {
                         case Qt::DisplayRole:
                             return invoice.sellerName;
                         // Names the change at the seller too, which a sighted user gets from the
                         // coloured label.
                         case Qt::AccessibleTextRole: {
                             QStringList said{invoice.sellerName, receivedSubtitle(invoice)};
                             if (invoice.sourceChange)
                                 said << changedText();
                             return said.join(QStringLiteral("، "));
                         }
                         case kSubtitleRole:
                             return receivedSubtitle(invoice);
                         // Other roles get an invalid value, which a view takes as nothing
                         // supplied.
                         default:
                             return {};
                         }
                     },
                     parent);
}

namespace {

// Hidden in this namespace and reached through make(), so callers depend on the base delegate
// alone.
class ReceivedInvoiceRowPainter final : public ReceivedInvoiceRowDelegate
{
public:
    ReceivedInvoiceRowPainter(const Model& rows, QObject* parent)
        : ReceivedInvoiceRowDelegate(rows, parent, receivedColumns())
    {
    }

private:
    // Works out the height only and leaves the width at 0. Table rows have one fixed height and no
    // gap; a card with a title of 20 and small text of 16 needs 20 + 4 + 16 = 40, plus the padding
    // twice and, below the first row, the gap.
    QSize measureRow(const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        if (tableRows())
            return QSize(0, rowsize::kTableRowHeight);
        const ReceivedFonts& f = receivedFonts();
        const int texts = f.titleHeight + kReceivedLineGap + f.smallHeight;
        return QSize(0, gapAbove(index) + texts + 2 * rowsize::kPadY);
    }

    void paintCard(QPainter* painter, const QStyleOptionViewItem& option,
                   const QModelIndex& index) const override
    {
        const OrvaneTheme& theme = currentOrvaneTheme();
        const ReceivedFonts& f = receivedFonts();
        const ReceivedInvoice& invoice = record(index);
        const Qt::LayoutDirection direction = option.direction;
        // The gap comes off the top, so the card's background does not fill the space between two
        // rows.
        const auto [card, inner] = rowCardBox(option.rect.adjusted(0, gapAbove(index), 0, 0), 0);

        const RowCardPainting painting(painter, option, card);

        // The total, and under it the change, at the end; the texts take the rest.
        const int changeHeight = invoice.sourceChange ? QFontMetrics(f.change).height() : 0;
        // The amount and the change are centred as one block. With heights of 24 and 14 it is 24 +
        // 2 + 14 = 40 tall and starts 20 above the centre; without a change it is just the amount.
        const int figuresHeight = f.amountHeight + (changeHeight ? 2 + changeHeight : 0);
        int y = inner.center().y() - figuresHeight / 2;
        int figuresWidth = paintReceivedTotal(painter, inner, direction, y, invoice.total,
                                              MoneyFormatterScope::of(option.widget));
        if (invoice.sourceChange) {
            y += f.amountHeight + 2;
            painter->setPen(theme.scheme.error);
            painter->setFont(f.change);
            // An amount 120 wide and a word 50 wide give an offset of 70 from the end, which lines
            // up their starting edges.
            const int width = QFontMetrics(f.change).horizontalAdvance(changedText());
            // Under the amount's start, as the card's column of figures reads.
            painter->drawText(
                boxFromEnd(inner, direction, figuresWidth - width, width, y, changeHeight),
                Qt::AlignCenter | Qt::TextSingleLine, changedText());
            // The texts must also clear the change label when it is the wider of the two.
            figuresWidth = std::max(figuresWidth, width);
        }

        // Keeps 12 pixels between texts and figures: 300 inside with figures of 120 leaves 168.
        // The clamp stops a narrow card from giving a negative width.
        const int textsWidth = std::max(0, inner.width() - figuresWidth - 12);
        const Qt::Alignment leading = Qt::AlignLeading | Qt::AlignVCenter;
        // Centred separately from the figures, so the name stays at the same height whether or not
        // a change is shown.
        const int textsTop =
            inner.center().y() - (f.titleHeight + kReceivedLineGap + f.smallHeight) / 2;
        painter->setPen(theme.scheme.onSurface);
        painter->setFont(f.title);
        drawElidedText(painter,
                       boxFromStart(inner, direction, 0, textsWidth, textsTop, f.titleHeight),
                       leading, invoice.sellerName);
        painter->setPen(theme.scheme.onSurfaceVariant);
        painter->setFont(f.small);
        drawElidedText(painter,
                       boxFromStart(inner, direction, 0, textsWidth,
                                    textsTop + f.titleHeight + kReceivedLineGap, f.smallHeight),
                       leading, receivedSubtitle(invoice));
    }

    // Places each value in the cell of its column and elides what does not fit. The number and the
    // day are isolated here because they stand alone, outside the joined line.
    void paintTable(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index,
                    const std::vector<QRect>& cells) const override
    {
        const OrvaneTheme& theme = currentOrvaneTheme();
        const ReceivedFonts& f = receivedFonts();
        const ReceivedInvoice& invoice = record(index);
        const Qt::LayoutDirection direction = option.direction;

        const Qt::Alignment leading = Qt::AlignLeading | Qt::AlignVCenter;
        painter->setPen(theme.scheme.onSurface);
        painter->setFont(f.title);
        drawElidedText(painter, cells[kSellerColumn], leading, invoice.sellerName);
        painter->setPen(theme.scheme.onSurfaceVariant);
        painter->setFont(f.small);
        drawElidedText(painter, cells[kNumberColumn], leading,
                       isolatedCode(sellerNumberOf(invoice)));
        drawElidedText(painter, cells[kDateColumn], leading, isolatedCode(dayOf(invoice)));
        drawElidedText(painter, cells[kLinesColumn], leading, linesOf(invoice));
        // Without a change the cell is left blank, and the other columns keep their places.
        if (invoice.sourceChange) {
            painter->setPen(theme.scheme.error);
            painter->setFont(f.change);
            drawElidedText(painter, cells[kChangeColumn], leading, changedText());
        }
        const QRect total = cells[kTotalColumn];
        // Subtracting half the amount's height from the cell's centre gives the top that the
        // shared total painter expects.
        paintReceivedTotal(painter, total, direction, total.center().y() - f.amountHeight / 2,
                           invoice.total, MoneyFormatterScope::of(option.widget));
    }
};

} // namespace

// The caller chooses the parent, as with any QObject, and receives the base type.
ReceivedInvoiceRowDelegate* ReceivedInvoiceRowDelegate::make(const Model& rows, QObject* parent)
{
    return new ReceivedInvoiceRowPainter(rows, parent);
}

} // namespace orvane
