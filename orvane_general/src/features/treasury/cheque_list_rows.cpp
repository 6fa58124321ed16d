/*
 * Turns a cheque into keys and texts for the list's model, and paints it as a card or as a table
 * row. One due-soon flag shapes both halves, so makeModel() and make() need the same value for a
 * list. While painting, the record is looked up from the index, labels and colours come from the
 * cheque display helpers and amounts from the money formatter. The heights in measureRow() and the
 * offsets in paintCard() depend on one another.
 */
#include "features/treasury/cheque_list_rows.h"

#include "formatting/isolated_code.h"
#include "treasury/cheque_display.h"
#include "widgets/code_text.h"
#include "widgets/theme_application.h"
#include "widgets/theme_cached.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace orvane {

namespace {

// Positions in the cells that paintTable() receives, 0 for the party to 6 for the amount. The
// order has to match chequeColumns(), or values land under the wrong titles.
enum ChequeColumn {
    kPartyColumn,
    kNumberColumn,
    kBankColumn,
    kDirectionColumn,
    kStatusColumn,
    kDueColumn,
    kAmountColumn
};

// Made once: every row asks for them as it is measured and painted.
const std::vector<RowColumn>& chequeColumns()
{
    // The titles the cheque's own page gives these fields.
    static const std::vector<RowColumn> columns{
        {QStringLiteral("طرف‌حساب"), 0, 2, Qt::AlignLeading},
        {QStringLiteral("شماره چک"), 0, 1, Qt::AlignLeading},
        {QStringLiteral("نام بانک"), 0, 1, Qt::AlignLeading},
        {QStringLiteral("نوع"), 96, 0, Qt::AlignLeading},
        {QStringLiteral("وضعیت"), 120, 0, Qt::AlignLeading},
        {QStringLiteral("سررسید"), 96, 0, Qt::AlignLeading},
        {QStringLiteral("مبلغ"), 170, 0, Qt::AlignTrailing}};
    return columns;
}

// The two prefixes keep the keys apart when one cheque is in both lists: id 7 gives
// "cheque-tile-7" in one and "cheque-due-soon-tile-7" in the other.
QString tileKey(bool dueSoon, qint64 id)
{
    return (dueSoon ? QStringLiteral("cheque-due-soon-tile-") : QStringLiteral("cheque-tile-")) +
           QString::number(id);
}

QColor tileDirectionColor(const OrvaneColorScheme& scheme, ChequeDirection direction)
{
    return direction == ChequeDirection::receivable
               ? chequeStatusColor(scheme, ChequeStatus::cleared)
               : scheme.onSurfaceVariant;
}

// The tiles' and the table rows' fonts, made once per theme rather than on every paint.
struct ChequeFonts
{
    QFont title, small, strong, pill, amount;
    QFont tableTitle, tableAmount;
};

// Changes just the size and weight of the theme's body font. Sizes are in pixels because
// paintCard() draws into line boxes of fixed height, such as 15 in a box of 22.
const ChequeFonts& chequeFonts()
{
    return themeCached<ChequeFonts>(TextRole::bodyMedium, [](const OrvaneTheme& theme) {
        const auto sized = [&theme](int pixels, QFont::Weight weight) {
            QFont font = theme.font(TextRole::bodyMedium);
            font.setPixelSize(pixels);
            font.setWeight(weight);
            return font;
        };
        ChequeFonts made;
        made.title = sized(15, QFont::DemiBold);
        made.small = sized(13, QFont::Normal);
        made.strong = sized(13, QFont::DemiBold);
        made.pill = sized(12, QFont::DemiBold);
        made.amount = sized(16, QFont::Bold);
        made.tableTitle = sized(14, QFont::DemiBold);
        made.tableAmount = sized(14, QFont::Bold);
        return made;
    });
}

// Takes the colour by value, so the caller's copy stays opaque and can still be passed on beside
// the washed one.
QColor washed(QColor color)
{
    color.setAlphaF(0.14);
    return color;
}

} // namespace

// A party with an empty name counts as no party: number 1234 then gives "چک شماره 1234". The model
// and both painted forms call this, so their titles agree.
QString ChequeTileDelegate::titleOf(const Cheque& cheque)
{
    if (cheque.party && !cheque.party->name.isEmpty())
        return cheque.party->name;
    return QStringLiteral("چک شماره ") + cheque.chequeNumber;
}

// Both functions copy the flag and the clock, so they can run long after this returns. The clock
// is read when the relative due role is asked for, so a loaded row can read differently the next
// day.
ChequeTileDelegate::Model*
ChequeTileDelegate::makeModel(bool dueSoon, std::function<QDateTime()> now, QObject* parent)
{
    return new Model(
        [dueSoon](const Cheque& cheque) { return tileKey(dueSoon, cheque.id); },
        [dueSoon, now](const Cheque& cheque, int role) -> QVariant {
            switch (role) {
            case Qt::DisplayRole:
            case kTitleRole:
                return titleOf(cheque);
            case kSubtitleRole:
                return cheque.chequeNumber + QStringLiteral(" · ") + cheque.bankName;
            case kRelativeDueRole:
                return chequeRelativeDueLabel(chequeDaysUntilDue(cheque.dueDate, now()));
            case Qt::AccessibleTextRole:
                return QStringList{titleOf(cheque),
                                   cheque.chequeNumber + QStringLiteral(" · ") + cheque.bankName,
                                   chequeDirectionLabel(cheque.direction),
                                   chequeStatusLabel(cheque.status, cheque.direction),
                                   formatChequeDate(cheque.dueDate)}
                    .join(QStringLiteral("، "));
            case PagedListView::kPartKeysRole:
                // The relative due label is drawn in the due-soon form alone, so the main list
                // offers no part key for it.
                if (dueSoon)
                    return QStringList{QStringLiteral("cheque-relative-due-%1").arg(cheque.id)};
                return QStringList{};
            default:
                return {};
            }
        },
        parent);
}

namespace {

class ChequeTilePainter final : public ChequeTileDelegate
{
public:
    // The due-soon form hands the base an empty column list. The parameter is tested rather than
    // m_dueSoon, which is not yet set while the base is being built.
    ChequeTilePainter(const Model& rows, bool dueSoon, std::function<QDateTime()> now,
                      QObject* parent)
        : ChequeTileDelegate(rows, parent, dueSoon ? std::vector<RowColumn>() : chequeColumns()),
          m_dueSoon(dueSoon), m_now(std::move(now))
    {
    }

private:
    // A main list card gets the gap between cards added to its 96 pixels, and paintCard() takes
    // the same gap off the bottom again; the two must change together. Due-soon tiles have no gap.
    QSize measureRow(const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        if (tableRows())
            return {option.rect.width(), rowsize::kTableRowHeight};
        return {option.rect.width(), kRowHeight + (m_dueSoon ? 0 : rowsize::kCardGap)};
    }

    // Texts are grouped by pen and font rather than by column, so the due date is drawn with the
    // number and bank, ahead of the pills that stand before it on the row.
    void paintTable(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index,
                    const std::vector<QRect>& cells) const override
    {
        const OrvaneTheme& theme = currentOrvaneTheme();
        const Cheque& cheque = record(index);
        const Qt::LayoutDirection direction = option.direction;

        const ChequeFonts& f = chequeFonts();
        const QFont& titleFont = f.tableTitle;
        const QFont& smallFont = f.small;
        const QFont& pillFont = f.pill;
        const QFont& amountFont = f.tableAmount;
        const Qt::Alignment leading = Qt::AlignLeading | Qt::AlignVCenter;

        painter->setPen(theme.scheme.onSurface);
        painter->setFont(titleFont);
        drawElidedText(painter, cells[kPartyColumn], leading, titleOf(cheque));
        painter->setPen(theme.scheme.onSurfaceVariant);
        painter->setFont(smallFont);
        drawElidedText(painter, cells[kNumberColumn], leading, isolatedCode(cheque.chequeNumber));
        drawElidedText(painter, cells[kBankColumn], leading, cheque.bankName);
        drawElidedText(painter, cells[kDueColumn], leading,
                       isolatedCode(formatChequeDate(cheque.dueDate)));

        const QFontMetrics pillMetrics(pillFont);
        // Text width plus 20, but no wider than the cell: a 60 pixel label gives a pill of 80,
        // while one of 90 in a 96 pixel cell is held to 96 instead of 110.
        const auto pill = [&](const QRect& cell, const QString& text, const QColor& color) {
            const int width = std::min(cell.width(), pillMetrics.horizontalAdvance(text) + 20);
            paintPill(painter,
                      boxFromStart(cell, direction, 0, width,
                                   cell.center().y() - rowsize::kPillHeight / 2,
                                   rowsize::kPillHeight),
                      washed(color), color, pillFont, text);
        };
        pill(cells[kDirectionColumn], chequeDirectionLabel(cheque.direction),
             tileDirectionColor(theme.scheme, cheque.direction));
        pill(cells[kStatusColumn], chequeStatusLabel(cheque.status, cheque.direction),
             chequeStatusColor(theme.scheme, cheque.status));

        painter->setPen(theme.scheme.onSurface);
        painter->setFont(amountFont);
        drawElidedText(painter, cells[kAmountColumn], Qt::AlignTrailing | Qt::AlignVCenter,
                       m_money.formatWithUnit(cheque.amount));
    }

    // Measures the figures first and gives the texts what is left, then draws two stacks from the
    // same top line. Offsets count from the start or end edge, so the same numbers serve both
    // layout directions.
    void paintCard(QPainter* painter, const QStyleOptionViewItem& option,
                   const QModelIndex& index) const override
    {
        const OrvaneTheme& theme = currentOrvaneTheme();
        const Cheque& cheque = record(index);
        const Qt::LayoutDirection direction = option.direction;
        const QRect card = option.rect.adjusted(0, 0, 0, m_dueSoon ? 0 : -rowsize::kCardGap);
        // Leaves 76 of the card's 96 pixels. The text stack takes 68 of them (24 + 22 + 22), the
        // due-soon figures 64 (26 + 20 + 18).
        const QRect inner = card.adjusted(rowsize::kPadX, 10, -rowsize::kPadX, -10);

        // The due-soon tiles sit on their section's card.
        const RowCardPainting painting(painter, option, card, {.filled = !m_dueSoon});

        const QRect avatar =
            boxFromStart(inner, direction, 0, rowsize::kAvatarSize,
                         inner.center().y() - rowsize::kAvatarSize / 2, rowsize::kAvatarSize);
        const QString arrow = cheque.direction == ChequeDirection::receivable
                                  ? QStringLiteral("arrow_downward")
                                  : QStringLiteral("arrow_upward");
        paintRowAvatar(painter, avatar, theme.scheme.primaryContainer,
                       m_icons.get(arrow, theme.scheme.onPrimaryContainer, rowsize::kIconSize),
                       rowsize::kIconSize);

        const ChequeFonts& f = chequeFonts();
        const QFont& titleFont = f.title;
        const QFont& smallFont = f.small;
        const QFont& pillFont = f.pill;
        const QFont& amountFont = f.amount;

        // The figures at the end take what they need; the texts get the rest.
        const QString amount = m_money.format(cheque.amount);
        const QString due = formatChequeDate(cheque.dueDate);
        // Counted once per paint, so the relative label and its colour further down agree even if
        // midnight passes in between.
        const int days = chequeDaysUntilDue(cheque.dueDate, m_now());
        const QString relative = chequeRelativeDueLabel(days);
        const QFontMetrics amountMetrics(amountFont);
        const QFontMetrics smallMetrics(smallFont);
        // The widest figure sets the width, with 4 pixels to spare. The relative label counts as 0
        // where it is not drawn: widths of 110, 70 and 130 give 134 in the due-soon form and 114
        // in the main list.
        const int figuresWidth =
            std::max({amountMetrics.horizontalAdvance(amount), smallMetrics.horizontalAdvance(due),
                      m_dueSoon ? smallMetrics.horizontalAdvance(relative) : 0}) +
            4;
        const int textsStart = rowsize::kAvatarSize + 12;
        // Held at 0 on a narrow row, so that the text boxes get no negative width. With 400
        // inside, a start of 56 and figures of 134, the texts get 198.
        const int textsWidth = std::max(0, inner.width() - textsStart - figuresWidth - 12);
        // Resolves leading and trailing to a real side for this row: right and left when it runs
        // right to left.
        const int leading =
            int(QStyle::visualAlignment(direction, Qt::AlignLeading) | Qt::AlignVCenter);
        const Qt::Alignment trailing =
            QStyle::visualAlignment(direction, Qt::AlignTrailing) | Qt::AlignVCenter;

        int y = inner.top();
        paintRowText(painter, boxFromStart(inner, direction, textsStart, textsWidth, y, 22),
                     leading, titleFont, theme.scheme.onSurface, titleOf(cheque));
        y += 24;
        paintRowText(painter, boxFromStart(inner, direction, textsStart, textsWidth, y, 18),
                     leading, smallFont, theme.scheme.onSurfaceVariant,
                     cheque.chequeNumber + QStringLiteral(" · ") + cheque.bankName);
        y += 22;
        const QFontMetrics pillMetrics(pillFont);
        int offset = textsStart;
        // Moves the offset past the pill and a gap of 6, so the call order is the order on the
        // row: a 50 pixel label makes a pill of 70, and the next starts 76 further on.
        const auto pill = [&](const QString& text, const QColor& color) {
            const int width = pillMetrics.horizontalAdvance(text) + 20;
            paintPill(painter, boxFromStart(inner, direction, offset, width, y, 22), washed(color),
                      color, pillFont, text);
            offset += width + 6;
        };
        pill(chequeDirectionLabel(cheque.direction),
             tileDirectionColor(theme.scheme, cheque.direction));
        pill(chequeStatusLabel(cheque.status, cheque.direction),
             chequeStatusColor(theme.scheme, cheque.status));

        // Runs separately from y but starts level with the title: amount at 0, due date at 26,
        // relative label at 46, level with the pills.
        int figureY = inner.top();
        painter->setPen(theme.scheme.onSurface);
        painter->setFont(amountFont);
        painter->drawText(boxFromEnd(inner, direction, 0, figuresWidth, figureY, 24),
                          trailing | Qt::TextSingleLine, amount);
        figureY += 26;
        painter->setPen(theme.scheme.onSurfaceVariant);
        painter->setFont(smallFont);
        painter->drawText(boxFromEnd(inner, direction, 0, figuresWidth, figureY, 18),
                          trailing | Qt::TextSingleLine, due);
        if (m_dueSoon) {
            figureY += 20;
            painter->setFont(f.strong);
            painter->setPen(chequeDueColor(theme.scheme, days));
            painter->drawText(boxFromEnd(inner, direction, 0, figuresWidth, figureY, 18),
                              trailing | Qt::TextSingleLine, relative);
        }
    }

    bool m_dueSoon;
    std::function<QDateTime()> m_now;
};

} // namespace

// The form is fixed for the delegate's life, so switching a list to the other one takes a new
// delegate. Without a parent, the caller has to delete it.
ChequeTileDelegate* ChequeTileDelegate::make(const Model& rows, bool dueSoon,
                                             std::function<QDateTime()> now, QObject* parent)
{
    return new ChequeTilePainter(rows, dueSoon, std::move(now), parent);
}

} // namespace orvane
