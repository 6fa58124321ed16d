/*
 * Turns price watches into list rows twice over: as texts by role in the model that makeModel()
 * builds, and as pixels in the delegate that make() returns. The delegate draws either a stacked
 * card, measured from font heights, or a table row of fixed height, and both go through the same
 * small helpers for the status, the gap pill and the price. Measuring and painting share one
 * cached set of fonts and heights and must stay in step. Model and painter build the details line
 * with the same function, so the text read out matches the text drawn.
 */
#include "features/price_radar/radar_watch_rows.h"

#include "features/price_radar/radar_parts.h"
#include "nav/routes.h"
#include "price_radar/radar_labels.h"
#include "widgets/money_formatter_scope.h"
#include "widgets/row_columns.h"
#include "widgets/row_painting.h"
#include "widgets/theme_application.h"
#include "widgets/theme_cached.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace orvane {
namespace {

constexpr int kWatchTableRowHeight = 64;
// Has to fit the mark's table column, which watchColumns() makes 24 wide. It also sets a least
// height for the card's last line.
constexpr int kWatchBoltSize = 18;
constexpr int kWatchChipDotGap = 4;

// The order must match watchColumns(), as paintTable() uses these values as indices into its
// cells. A column added in one place alone would shift what is drawn or read past the end.
enum WatchColumn {
    kWatchProductColumn,
    kWatchPriceColumn,
    kWatchGapColumn,
    kWatchStatusColumn,
    kWatchMarkColumn
};

// The fonts of both layouts, with the heights that measureRow() and the paint methods share. The
// dot, the unit and the dash have no stored height, as no layout step asks for one.
struct WatchFonts
{
    QFont name, tableName, details, dot, status, pill, amount, unit, dash;
    int nameHeight = 0, tableNameHeight = 0, detailsHeight = 0, statusHeight = 0, pillHeight = 0,
        amountHeight = 0;
};

const WatchFonts& watchFonts()
{
    // Made once per theme: every row is measured and painted with them.
    return themeCached<WatchFonts>(TextRole::titleSmall, [](const OrvaneTheme& theme) {
        WatchFonts made;
        made.name = rowFont(theme, TextRole::titleSmall, QFont::DemiBold);
        made.tableName = rowFont(theme, TextRole::bodyLarge, QFont::DemiBold);
        made.details = theme.font(TextRole::bodySmall);
        made.dot = theme.font(TextRole::labelSmall);
        made.status = theme.font(TextRole::labelMedium);
        made.pill = rowFont(theme, TextRole::labelMedium, QFont::DemiBold);
        made.dash = theme.font(TextRole::bodyMedium);
        made.amount = rowFont(theme, TextRole::bodyMedium, QFont::Bold);
        made.unit = theme.font(TextRole::bodySmall);
        made.nameHeight = QFontMetrics(made.name).height();
        made.tableNameHeight = QFontMetrics(made.tableName).height();
        made.detailsHeight = QFontMetrics(made.details).height();
        made.statusHeight = QFontMetrics(made.status).height();
        // The padding above and below is already in, so this serves directly as the height of the
        // pill's box. A text height of 16 with a padding of 3 would give 22.
        made.pillHeight = QFontMetrics(made.pill).height() + 2 * rowsize::kPillPadY;
        made.amountHeight = QFontMetrics(made.amount).height();
        return made;
    });
}

// The titles and sizes stand in the order of WatchColumn. The vector is a function-local static,
// made on first use, so the reference handed to the base constructor does not dangle. The last
// column has no title, as it holds just the mark.
const std::vector<RowColumn>& watchColumns()
{
    static const std::vector<RowColumn> columns{
        {QStringLiteral("کالا"), 0, 1},
        {QStringLiteral("قیمت بازار"), 120, 0},
        {QStringLiteral("نسبت به بازار"), 150, 0},
        {QStringLiteral("وضعیت"), 140, 0},
        {QString(), 24, 0},
    };
    return columns;
}

// The width that shows the label whole. Of the 2 extra pixels, watchPaintStatus() adds 1 to the
// dot and leaves 1 to the label: a dot of 8 and a label of 50 give 64, and painting has 64 - 9 - 4
// = 51 for the label. Without the extra it would have 49 and elide.
int watchStatusWidth(PriceWatchStatus status)
{
    const WatchFonts& f = watchFonts();
    return QFontMetrics(f.dot).horizontalAdvance(QStringLiteral("●")) + kWatchChipDotGap +
           QFontMetrics(f.status).horizontalAdvance(label(status)) + 2;
}

// The dot and the label, from the start of `box`, centred on its height.
void watchPaintStatus(QPainter* painter, const QRect& box, PriceWatchStatus status,
                      Qt::LayoutDirection direction)
{
    const WatchFonts& f = watchFonts();
    const QColor color = WatchStatusChip::statusColor(status);
    const int dot = QFontMetrics(f.dot).horizontalAdvance(QStringLiteral("●")) + 1;
    // The painter needs a real edge, so leading is resolved here: left in a left-to-right layout,
    // right in a right-to-left one.
    const int flags = int(QStyle::visualAlignment(direction, Qt::AlignLeading)) | Qt::AlignVCenter |
                      Qt::TextSingleLine;
    painter->setPen(color);
    painter->setFont(f.dot);
    painter->drawText(
        PagedRowDelegate::boxFromStart(box, direction, 0, dot, box.top(), box.height()), flags,
        QStringLiteral("●"));
    painter->setFont(f.status);
    // Stops at 0 when the box is narrower than the dot and its gap. The label is elided to this
    // same width, which matters in the table, where the column does not grow with the label.
    const int rest = std::max(0, box.width() - dot - kWatchChipDotGap);
    painter->drawText(PagedRowDelegate::boxFromStart(box, direction, dot + kWatchChipDotGap, rest,
                                                     box.top(), box.height()),
                      flags,
                      QFontMetrics(f.status).elidedText(label(status), Qt::ElideRight, rest));
}

// Measures with the font and label that watchPaintGapPill() draws. Change the two together, or the
// text no longer fits its pill.
int watchPillWidth(double gap)
{
    return QFontMetrics(watchFonts().pill).horizontalAdvance(marketGapLabel(gap)) +
           2 * rowsize::kLabelPillPadX;
}

void watchPaintGapPill(QPainter* painter, const QRect& box, double gap)
{
    // One colour, chosen from the gap, is used twice: faded to 0.12 and at full strength.
    const QColor color = MarketGapPill::gapColor(gap);
    paintPill(painter, box, PagedRowDelegate::faded(color, 0.12), color, watchFonts().pill,
              marketGapLabel(gap));
}

// The amount in bold and its unit, from the start of `box`; "—" without a price.
void watchPaintPrice(QPainter* painter, const QRect& box, const std::optional<qint64>& price,
                     const MoneyFormatter& money, Qt::LayoutDirection direction)
{
    const WatchFonts& f = watchFonts();
    const QColor ink = currentOrvaneTheme().scheme.onSurface;
    // No price is different from a price of 0, which is present and goes on to be formatted as an
    // amount.
    if (!price) {
        painter->setPen(ink);
        painter->setFont(f.dash);
        painter->drawText(box,
                          int(QStyle::visualAlignment(direction, Qt::AlignLeading)) |
                              Qt::AlignVCenter | Qt::TextSingleLine,
                          QStringLiteral("—"));
        return;
    }
    paintRadarAmount(painter, box, money.format(*price), currencyUnitLabel(money.unit()), f.amount,
                     f.unit, ink, direction);
}

} // namespace

// A label "A" with a rule "B" gives "A · B", and the paused suffix follows when the watch is not
// active. The model's kDetailsRole and both paint methods call this, so a change here reaches all
// three.
QString WatchRowDelegate::detailsText(const PriceWatch& watch, const MoneyFormatter& money)
{
    QString details = watch.label + QStringLiteral(" · ") + ruleSummary(watch, money);
    if (!watch.isActive)
        details += kPausedSuffix;
    return details;
}

// The model works through two functions: one makes a row's key from the watch's id, the other
// answers by role. `money` is called again for each text that needs it, so the model holds no
// formatter of its own. An unlisted role gives an invalid QVariant, as does the tooltip of a watch
// without a suggestion.
WatchRowDelegate::Model* WatchRowDelegate::makeModel(std::function<MoneyFormatter()> money,
                                                     QObject* parent)
{
    return new Model([](const PriceWatch& watch) { return key(watch.id); },
                     [money = std::move(money)](const PriceWatch& watch, int role) -> QVariant {
                         switch (role) {
                         case Qt::DisplayRole:
                         case Qt::AccessibleTextRole:
                             return watch.productName;
                         case Qt::ToolTipRole:
                             if (watch.pendingSuggestion)
                                 return kHasSuggestionText;
                             return {};
                         case kDetailsRole:
                             return detailsText(watch, money());
                         case kStatusRole:
                             return label(watch.status);
                         case kGapRole:
                             // A missing gap is an empty text, while a missing price below is a
                             // dash, just as the row paints them.
                             return watch.gapPercent ? marketGapLabel(*watch.gapPercent)
                                                     : QString();
                         case kPriceRole:
                             return watch.lastPrice ? money().formatWithUnit(*watch.lastPrice)
                                                    : QStringLiteral("—");
                         case kRouteRole:
                             return routes::kPriceRadar + QStringLiteral("/") + watch.id;
                         case PagedListView::kPartKeysRole: {
                             // The status key ends in the status's wire name, so it changes with
                             // the status. The gap and suggestion keys are added on the same
                             // conditions that paint the pill and the mark, and have to follow
                             // them.
                             QStringList keys{kDetailsKey, QStringLiteral("radar-status-") +
                                                               toWire(watch.status)};
                             if (watch.gapPercent)
                                 keys << kGapKey;
                             if (watch.pendingSuggestion)
                                 keys << kSuggestionKey;
                             return keys;
                         }
                         default:
                             return {};
                         }
                     },
                     parent);
}

namespace {

// Stays in the unnamed namespace, so callers of make() see the base type alone. measureRow()
// covers both layouts, while paintCard() and paintTable() draw one each.
class WatchRowPainter final : public WatchRowDelegate
{
public:
    WatchRowPainter(const Model& rows, std::function<MoneyFormatter()> money, QObject* parent)
        : WatchRowDelegate(rows, parent, watchColumns()), m_money(std::move(money))
    {
    }

private:
    // Neither argument is used, so the rows of a layout are equally high with or without a price,
    // gap or suggestion. The card's sum repeats the steps by which paintCard() moves down: a line
    // added there needs its height here too.
    QSize measureRow(const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        const WatchFonts& f = watchFonts();
        if (tableRows())
            return QSize(0, kWatchTableRowHeight);
        const int first = std::max(f.nameHeight, f.statusHeight);
        const int last = std::max({f.amountHeight, f.pillHeight, kWatchBoltSize});
        return QSize(0, first + rowsize::kLineGap + f.detailsHeight + rowsize::kLineGap + last +
                            2 * rowsize::kPadY + rowsize::kCardGap);
    }

    void paintCard(QPainter* painter, const QStyleOptionViewItem& option,
                   const QModelIndex& index) const override
    {
        const OrvaneTheme& theme = currentOrvaneTheme();
        const WatchFonts& f = watchFonts();
        const PriceWatch& watch = record(index);
        const Qt::LayoutDirection direction = option.direction;
        const auto [card, inner] = rowCardBox(option.rect);

        // Held in a named local so that it lives until the card is finished; an unnamed temporary
        // would be destroyed at the end of this statement.
        const RowCardPainting painting(painter, option, card);

        // The product and, at the end, its status.
        int y = inner.top();
        const int first = std::max(f.nameHeight, f.statusHeight);
        // The status takes its width first and the name gets the rest: with 300 inside and a
        // status of 80, the name has 300 - 80 - 8 = 212. In a very narrow card the status is cut
        // to the card and the name falls to 0, not below.
        const int status = std::min(watchStatusWidth(watch.status), inner.width());
        watchPaintStatus(painter, boxFromEnd(inner, direction, 0, status, y, first), watch.status,
                         direction);
        paintRadarLine(
            painter,
            boxFromStart(inner, direction, 0, std::max(0, inner.width() - status - 8), y, first),
            watch.productName, f.name, theme.scheme.onSurface, direction);
        y += first + rowsize::kLineGap;

        paintRadarLine(painter, QRect(inner.left(), y, inner.width(), f.detailsHeight),
                       detailsText(watch, m_money()), f.details, theme.scheme.onSurfaceVariant,
                       direction);
        y += f.detailsHeight + rowsize::kLineGap;

        // The market price at the start; the gap pill and the suggestion's mark at the end.
        const int last = std::max({f.amountHeight, f.pillHeight, kWatchBoltSize});
        // The space already taken from the end. A bolt makes it 18 + 8 = 26, and a pill 60 wide
        // then starts 26 from the end and makes it 94, which the price must leave free. Without a
        // bolt the pill moves to the edge.
        int end = 0;
        if (watch.pendingSuggestion) {
            painter->drawPixmap(
                boxFromEnd(inner, direction, 0, kWatchBoltSize, y + (last - kWatchBoltSize) / 2,
                           kWatchBoltSize),
                m_icons.get(QStringLiteral("bolt"), theme.scheme.primary, kWatchBoltSize));
            end += kWatchBoltSize + 8;
        }
        if (watch.gapPercent) {
            const int width = watchPillWidth(*watch.gapPercent);
            watchPaintGapPill(painter,
                              boxFromEnd(inner, direction, end, width,
                                         y + (last - f.pillHeight) / 2, f.pillHeight),
                              *watch.gapPercent);
            end += width + 8;
        }
        watchPaintPrice(
            painter, boxFromStart(inner, direction, 0, std::max(0, inner.width() - end), y, last),
            watch.lastPrice, MoneyFormatterScope::of(option.widget), direction);
    }

    void paintTable(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index,
                    const std::vector<QRect>& cells) const override
    {
        const OrvaneTheme& theme = currentOrvaneTheme();
        const WatchFonts& f = watchFonts();
        const PriceWatch& watch = record(index);
        const Qt::LayoutDirection direction = option.direction;

        // The product over its source and rule, as the card shows them.
        const QRect product = cells[kWatchProductColumn];
        const int lines = f.tableNameHeight + rowsize::kTextGap + f.detailsHeight;
        // The row's height is fixed, so the two lines are centred as one block instead of being
        // stacked from the top.
        const int top = product.center().y() - lines / 2;
        paintRadarLine(painter, QRect(product.left(), top, product.width(), f.tableNameHeight),
                       watch.productName, f.tableName, theme.scheme.onSurface, direction);
        paintRadarLine(painter,
                       QRect(product.left(), top + f.tableNameHeight + rowsize::kTextGap,
                             product.width(), f.detailsHeight),
                       detailsText(watch, m_money()), f.details, theme.scheme.onSurfaceVariant,
                       direction);

        watchPaintPrice(painter, cells[kWatchPriceColumn], watch.lastPrice,
                        MoneyFormatterScope::of(option.widget), direction);
        if (watch.gapPercent) {
            const QRect cell = cells[kWatchGapColumn];
            // Cut to its cell, so that a long label's pill cannot run into the status column.
            const int width = std::min(watchPillWidth(*watch.gapPercent), cell.width());
            watchPaintGapPill(painter,
                              boxFromStart(cell, direction, 0, width,
                                           cell.center().y() - f.pillHeight / 2, f.pillHeight),
                              *watch.gapPercent);
        }
        const QRect status = cells[kWatchStatusColumn];
        watchPaintStatus(painter, status, watch.status, direction);
        if (watch.pendingSuggestion) {
            const QRect cell = cells[kWatchMarkColumn];
            painter->drawPixmap(
                boxFromStart(cell, direction, 0, kWatchBoltSize,
                             cell.center().y() - kWatchBoltSize / 2, kWatchBoltSize),
                m_icons.get(QStringLiteral("bolt"), theme.scheme.primary, kWatchBoltSize));
        }
    }

    // Called at each paint for the details line instead of once at construction, so the text
    // follows the formatter it returns at that moment.
    std::function<MoneyFormatter()> m_money;
};

} // namespace

// With a parent the delegate is owned by it in the usual Qt way; with the default null the caller
// has to delete it.
WatchRowDelegate* WatchRowDelegate::make(const Model& rows, std::function<MoneyFormatter()> money,
                                         QObject* parent)
{
    return new WatchRowPainter(rows, std::move(money), parent);
}

} // namespace orvane
