/*
 * Turns the lines of a party's statement into model values and paints them as cards or as table
 * rows. Small helpers make the texts, and the model and the painter both call them, so what is
 * read aloud matches what is drawn. One function places the menu and the chevron from two facts
 * about a row, its treasury transaction and its route; an empty rectangle means the part is
 * absent, and the painting goes by that. The row height is worked out apart from the painting,
 * from the same lines and gaps, so the two must change together.
 */
#include "features/parties/party_statement_rows.h"

#include "features/parties/party_statement_tab.h"
#include "formatting/isolated_code.h"
#include "parties/models/party_balance_label.h"
#include "parties/party_statement_export.h"
#include "widgets/money_formatter_scope.h"
#include "widgets/row_columns.h"
#include "widgets/theme_application.h"
#include "widgets/theme_cached.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace orvane {
namespace {

constexpr int kStatementIconSize = 20;
// The menu button's box, 12 pixels larger than the icon painted in it. It also sets the least
// height of a table row: 32 + 2 * 6 = 44.
constexpr int kStatementMenuSize = 32;
constexpr int kStatementTablePadY = 6;

// These values index both statementColumns() and the cells passed to paintTable, so a new column
// must go in at the same position in the enum and in the list.
enum StatementColumn {
    kStatementDateColumn,
    kStatementNumberColumn,
    kStatementDescriptionColumn,
    kStatementDebitColumn,
    kStatementCreditColumn,
    kStatementBalanceColumn,
    kStatementButtonsColumn
};

struct StatementFonts
{
    QFont date, number, description, amount, running;
    // The number has no height of its own because it is drawn in the date's line.
    int dateHeight = 0, descriptionHeight = 0, amountHeight = 0;
};

const StatementFonts& statementFonts()
{
    // Measured once per theme: rows are measured and painted often.
    return themeCached<StatementFonts>(TextRole::titleSmall, [](const OrvaneTheme& theme) {
        StatementFonts made;
        made.date = theme.font(TextRole::titleSmall);
        made.number = theme.font(TextRole::bodySmall);
        made.description = theme.font(TextRole::bodyMedium);
        made.amount = theme.font(TextRole::bodySmall);
        made.running = rowFont(theme, TextRole::bodySmall, QFont::DemiBold);
        made.dateHeight = QFontMetrics(made.date).height();
        made.descriptionHeight = QFontMetrics(made.description).height();
        // Debit, credit and the running balance share one line, so one height serves them all; it
        // is taken from the heavier font of the running balance.
        made.amountHeight = QFontMetrics(made.running).height();
        return made;
    });
}

// The last column holds the menu, a gap of 4 and the chevron: 32 + 4 + 20 = 56 pixels.
// statementPlacesOf counts on this width.
const std::vector<RowColumn>& statementColumns()
{
    static const std::vector<RowColumn> columns{
        {QStringLiteral("تاریخ"), 88, 0, Qt::AlignLeading},
        {QStringLiteral("شماره"), 64, 0, Qt::AlignLeading},
        {QStringLiteral("شرح"), 0, 1, Qt::AlignLeading, 140},
        {QStringLiteral("بدهکار"), 110, 0, Qt::AlignTrailing},
        {QStringLiteral("بستانکار"), 110, 0, Qt::AlignTrailing},
        {QStringLiteral("مانده"), 150, 0, Qt::AlignTrailing},
        {QString(), kStatementMenuSize + kStatementIconSize + 4, 0, Qt::AlignTrailing}};
    return columns;
}

// A missing description and one of spaces alone both become an empty string, which callers take as
// the sign to leave the line out.
QString statementDescriptionOf(const PartyStatementRow& row)
{
    return row.description.value_or(QString()).trimmed();
}

QString statementNumberText(const PartyStatementRow& row)
{
    // Isolated with its sign, so a code like "T-1" keeps its order; the left-to-right mark holds
    // the sign before the code in a row painted right to left, where the isolate alone does not.
    return isolatedCode(QChar(0x200E) + QStringLiteral("#") + row.entryNumber);
}

// A debit that is not above zero gives an empty text, so its table cell stays blank instead of
// showing a zero.
QString statementDebitText(const PartyStatementRow& row, const MoneyFormatter& money)
{
    return row.debit > 0 ? money.formatWithUnit(row.debit) : QString();
}

// The same rule as for the debit: a row with a debit of 500 and a credit of 0 fills the debit
// column and leaves this one blank.
QString statementCreditText(const PartyStatementRow& row, const MoneyFormatter& money)
{
    return row.credit > 0 ? money.formatWithUnit(row.credit) : QString();
}

// Where no label can be made a default one stands in, so callers read its status and text without
// a check.
PartyBalanceLabel statementRunningLabel(const PartyStatementRow& row)
{
    return PartyBalanceLabel::from(row.runningBalance).value_or(PartyBalanceLabel{});
}

// The menu and the chevron stay empty when the row has none, and the painting tests isEmpty()
// instead of asking the row again. The card, its inner part and the line's top are set for cards
// alone.
struct StatementRowPlaces
{
    QRect card, inner, menu, chevron;
    int lineTop = 0;
};

// Used by the painting and by buttons(), so the menu is reported exactly where it is drawn. The
// menu depends on a treasury transaction and the chevron on a route, each without regard to the
// other.
StatementRowPlaces statementPlacesOf(const QStyleOptionViewItem& option,
                                     const PartyStatementRow& row, bool table)
{
    StatementRowPlaces places;
    const Qt::LayoutDirection direction = option.direction;
    const bool hasMenu = row.treasuryTransactionId.has_value();
    const bool opens = partyStatementRowRoute(row).has_value();
    if (table) {
        const QRect cell =
            rowColumnCells(statementColumns(), option.rect, direction)[kStatementButtonsColumn];
        // The 1 makes up for QRect::center() rounding down. In a cell 44 high from y 0 the centre
        // is 21, so middle is 22; the menu then runs from 6 to 38 and the chevron from 12 to 32,
        // each with equal space above and below.
        const int middle = cell.center().y() + 1;
        if (opens)
            places.chevron =
                PagedRowDelegate::boxFromEnd(cell, direction, 0, kStatementIconSize,
                                             middle - kStatementIconSize / 2, kStatementIconSize);
        // The menu keeps its distance of 24 from the end even when the row has no chevron, so the
        // menus stand in one line down the table.
        if (hasMenu)
            places.menu = PagedRowDelegate::boxFromEnd(
                cell, direction, kStatementIconSize + 4, kStatementMenuSize,
                middle - kStatementMenuSize / 2, kStatementMenuSize);
        return places;
    }
    const StatementFonts& f = statementFonts();
    const RowCardBox box = rowCardBox(option.rect);
    places.card = box.card;
    places.inner = box.inner;
    places.lineTop = places.inner.top();
    // The buttons are centred on the date's line rather than on the whole card, so they stay at
    // the top when a description makes the card taller.
    const int middle = places.lineTop + f.dateHeight / 2;
    // How far in from the end the menu goes. In a card it moves into the chevron's place when
    // there is none: 0 without a chevron, 20 + 4 = 24 with one.
    int end = 0;
    if (opens) {
        places.chevron =
            PagedRowDelegate::boxFromEnd(places.inner, direction, 0, kStatementIconSize,
                                         middle - kStatementIconSize / 2, kStatementIconSize);
        end += kStatementIconSize + 4;
    }
    if (hasMenu)
        places.menu =
            PagedRowDelegate::boxFromEnd(places.inner, direction, end, kStatementMenuSize,
                                         middle - kStatementMenuSize / 2, kStatementMenuSize);
    return places;
}

// Turns leading or trailing into left or right for the row's direction and adds the vertical
// centring that the texts share.
Qt::Alignment statementAligned(Qt::LayoutDirection direction, Qt::Alignment side)
{
    return QStyle::visualAlignment(direction, side) | Qt::AlignVCenter;
}

} // namespace

// Used by the card, the accessible text and kRunningRole. The table draws the label without this
// prefix, as its column's heading already says it.
QString PartyStatementRowDelegate::runningText(const PartyStatementRow& row,
                                               const MoneyFormatter& money)
{
    return QStringLiteral("مانده: ") + statementRunningLabel(row).textFor(money);
}

// Takes a function rather than a formatter and calls it on each request, so the amounts follow the
// formatter in force at that time. The key is made from the row's position and not from the
// record, so it names a place in the list.
PartyStatementRowsModel* PartyStatementRowDelegate::makeModel(std::function<MoneyFormatter()> money,
                                                              QObject* parent)
{
    return new PartyStatementRowsModel(
        [](const PartyStatementRow&, int row) { return PartyStatementTab::rowKey(row); },
        [money = std::move(money)](const PartyStatementRow& row, int role) -> QVariant {
            switch (role) {
            case Qt::DisplayRole:
                return statementDescriptionOf(row);
            // The date, the number and the running balance are in every row's text; the
            // description, debit and credit join just when there is something to say. One
            // formatter is fetched for all the amounts.
            case Qt::AccessibleTextRole: {
                const MoneyFormatter formatter = money();
                QStringList said{formatPartyDate(row.date), statementNumberText(row)};
                if (const QString description = statementDescriptionOf(row); !description.isEmpty())
                    said << description;
                if (row.debit > 0)
                    said << QStringLiteral("بدهکار ") + statementDebitText(row, formatter);
                if (row.credit > 0)
                    said << QStringLiteral("بستانکار ") + statementCreditText(row, formatter);
                said << runningText(row, formatter);
                return said.join(QStringLiteral("، "));
            }
            // Gives the whole description, which the row itself draws in a single line that may be
            // cut. Without one the variant is invalid, so there is no tooltip text.
            case Qt::ToolTipRole:
                if (const QString description = statementDescriptionOf(row); !description.isEmpty())
                    return description;
                return {};
            // The running balance is in every row. The menu's key depends on the treasury
            // transaction, the same condition that buttons() uses.
            case PagedListView::kPartKeysRole: {
                QStringList keys{PartyStatementTab::kRunningKey};
                if (row.treasuryTransactionId)
                    keys << PartyStatementTab::kRowMenuKey;
                return keys;
            }
            case kRunningRole:
                return runningText(row, money());
            // An empty string means that the row opens nothing.
            case kRouteRole:
                return partyStatementRowRoute(row).value_or(QString());
            default:
                return {};
            }
        },
        parent);
}

namespace {

// The concrete delegate, handed out by PartyStatementRowDelegate::make().
class PartyStatementRowPainter final : public PartyStatementRowDelegate
{
public:
    PartyStatementRowPainter(const PartyStatementRowsModel& rows, QObject* parent)
        : PartyStatementRowDelegate(rows, parent, statementColumns(), kMenuButton)
    {
    }

private:
    QSize measureRow(const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        const StatementFonts& f = statementFonts();
        // No term depends on the record, so all table rows are equally tall, with or without a
        // menu.
        if (tableRows())
            return QSize(0, std::max({f.dateHeight, f.descriptionHeight, kStatementMenuSize}) +
                                2 * kStatementTablePadY);
        // The date's line and the amounts' line are in every card, since the running balance is
        // drawn even when debit and credit are not. A description adds its own line and one more
        // gap, just as paintCard moves y.
        int content = f.dateHeight + rowsize::kLineGap + f.amountHeight;
        if (!statementDescriptionOf(record(index)).isEmpty())
            content += f.descriptionHeight + rowsize::kLineGap;
        return QSize(0, content + 2 * rowsize::kPadY + rowsize::kCardGap);
    }

    std::vector<RowButton> buttons(const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const override
    {
        const PartyStatementRow& row = record(index);
        // A row without a treasury transaction has no button at all. The chevron is not reported
        // here either: it is painted as a sign, not as a button.
        if (!row.treasuryTransactionId)
            return {};
        return {RowButton{kMenuButton, statementPlacesOf(option, row, tableRows()).menu,
                          QStringLiteral("گزینه‌ها")}};
    }

    // The texts go down the card by a running y that starts at lineTop: date and number, then the
    // description if there is one, then the amounts.
    void paintCard(QPainter* painter, const QStyleOptionViewItem& option,
                   const QModelIndex& index) const override
    {
        const OrvaneTheme& theme = currentOrvaneTheme();
        const StatementFonts& f = statementFonts();
        const PartyStatementRow& row = record(index);
        const StatementRowPlaces places = statementPlacesOf(option, row, false);
        const Qt::LayoutDirection direction = option.direction;
        const MoneyFormatter money = MoneyFormatterScope::of(option.widget);
        const QColor ink = theme.scheme.onSurfaceVariant;
        // The chevron was placed only if the row has a route, so its rectangle answers the
        // question without building the route again.
        const bool opens = !places.chevron.isEmpty();

        // Only a row that opens something answers the pointer.
        const RowCardPainting painting(painter, option, places.card, {.hovers = opens});

        if (!places.menu.isEmpty())
            paintRowButton(painter, option, index, kMenuButton, places.menu,
                           m_icons.get(QStringLiteral("more_vert"), ink, kStatementIconSize),
                           kStatementIconSize);
        if (opens)
            paintRowChevron(painter, m_icons, places.chevron, direction, ink, kStatementIconSize);

        // The date and the number, up to the buttons.
        const QRect inner = places.inner;
        // Each part present counts with a gap of 4: menu and chevron take 36 + 24 = 60, the menu
        // alone 36, the chevron alone 24, and a row with neither 0.
        const int buttonsWidth = (places.menu.isEmpty() ? 0 : kStatementMenuSize + 4) +
                                 (opens ? kStatementIconSize + 4 : 0);
        const int textsWidth = std::max(0, inner.width() - buttonsWidth);
        int y = places.lineTop;
        const QString date = formatPartyDate(row.date);
        // The date takes its measured width and 2 more, but no more than the line has, so it
        // cannot run under the buttons.
        const int dateWidth = std::min(rowTextWidth(f.date, date) + 2, textsWidth);
        painter->setPen(theme.scheme.onSurface);
        painter->setFont(f.date);
        painter->drawText(
            PagedRowDelegate::boxFromStart(inner, direction, 0, dateWidth, y, f.dateHeight),
            int(statementAligned(direction, Qt::AlignLeading)) | Qt::TextSingleLine, date);
        // The number gets what is left after a gap of 8. With 200 pixels and a date measured at
        // 70, the date's box is 72 and the number starts at 80 with 120 to use.
        const int numberWidth = std::max(0, textsWidth - dateWidth - 8);
        const int leading = int(statementAligned(direction, Qt::AlignLeading));
        paintRowText(painter,
                     PagedRowDelegate::boxFromStart(inner, direction, dateWidth + 8, numberWidth, y,
                                                    f.dateHeight),
                     leading, f.number, ink, statementNumberText(row));
        y += f.dateHeight + rowsize::kLineGap;

        // One line, cut at the card's edge.
        if (const QString description = statementDescriptionOf(row); !description.isEmpty()) {
            // Uses the whole inner width, since the buttons' width is taken off the first line
            // alone.
            paintRowText(painter, QRect(inner.left(), y, inner.width(), f.descriptionHeight),
                         leading, f.description, theme.scheme.onSurface, description);
            y += f.descriptionHeight + rowsize::kLineGap;
        }

        // Debit, credit and the running balance, one after the other from the start.
        int offset = 0;
        // Draws one amount and moves offset past it, so the order of the calls is the order on the
        // card. A debit measured at 90 gets a box of 92, and the next amount starts kFiguresGap
        // after that. The width is cut to what the line has left, down to 0.
        const auto amount = [&](const QString& text, const QFont& font, const QColor& color) {
            const int width =
                std::min(rowTextWidth(font, text) + 2, std::max(0, inner.width() - offset));
            paintRowText(
                painter,
                PagedRowDelegate::boxFromStart(inner, direction, offset, width, y, f.amountHeight),
                leading, font, color, text);
            offset += width + rowsize::kFiguresGap;
        };
        // A skipped amount does not move the offset, so the next one takes its place and no hole
        // is left.
        if (row.debit > 0)
            amount(QStringLiteral("بدهکار ") + statementDebitText(row, money), f.amount,
                   theme.scheme.error);
        if (row.credit > 0)
            amount(QStringLiteral("بستانکار ") + statementCreditText(row, money), f.amount,
                   theme.scheme.primary);
        // Drawn in every card, after whichever of the two amounts are there, in the colour of its
        // status.
        amount(runningText(row, money), f.running, balanceColor(statementRunningLabel(row).status));
    }

    // The texts go into the cells passed in, while the menu and the chevron share one cell and so
    // take their rectangles from statementPlacesOf.
    void paintTable(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index,
                    const std::vector<QRect>& cells) const override
    {
        const OrvaneTheme& theme = currentOrvaneTheme();
        const StatementFonts& f = statementFonts();
        const PartyStatementRow& row = record(index);
        const Qt::LayoutDirection direction = option.direction;
        const StatementRowPlaces places = statementPlacesOf(option, row, true);
        const MoneyFormatter money = MoneyFormatterScope::of(option.widget);
        const QColor ink = theme.scheme.onSurfaceVariant;

        const int leading = int(statementAligned(direction, Qt::AlignLeading)) | Qt::TextSingleLine;
        // For the three columns of figures, so that the amounts line up at the column's end.
        const int trailing =
            int(statementAligned(direction, Qt::AlignTrailing)) | Qt::TextSingleLine;
        const auto cell = [&](int column, const QString& text, const QFont& font,
                              const QColor& color, int alignment) {
            paintRowText(painter, cells[size_t(column)], alignment, font, color, text);
        };
        cell(kStatementDateColumn, formatPartyDate(row.date), f.date, theme.scheme.onSurface,
             leading);
        cell(kStatementNumberColumn, statementNumberText(row), f.number, ink, leading);
        cell(kStatementDescriptionColumn, statementDescriptionOf(row), f.description,
             theme.scheme.onSurface, leading);
        cell(kStatementDebitColumn, statementDebitText(row, money), f.amount, theme.scheme.error,
             trailing);
        cell(kStatementCreditColumn, statementCreditText(row, money), f.amount,
             theme.scheme.primary, trailing);
        // Made once, because both the text and the colour of the cell come from it.
        const PartyBalanceLabel running = statementRunningLabel(row);
        cell(kStatementBalanceColumn, running.textFor(money), f.running,
             balanceColor(running.status), trailing);

        // An empty rectangle means the row has no treasury transaction, and so no menu.
        if (!places.menu.isEmpty())
            paintRowButton(painter, option, index, kMenuButton, places.menu,
                           m_icons.get(QStringLiteral("more_vert"), ink, kStatementIconSize),
                           kStatementIconSize);
        if (!places.chevron.isEmpty())
            paintRowChevron(painter, m_icons, places.chevron, direction, ink, kStatementIconSize);
    }
};

} // namespace

// The painter's class is local to this file, so other code gets one here and sees just the base
// type.
PartyStatementRowDelegate* PartyStatementRowDelegate::make(const PartyStatementRowsModel& rows,
                                                           QObject* parent)
{
    return new PartyStatementRowPainter(rows, parent);
}

} // namespace orvane
