/*
 * Builds the home dashboard's cards from summaries that are already computed; nothing here loads
 * data. A constructor sets key and padding, fills a vertical body through the dash helpers and
 * finishes with setChild(body), also on the early return that shows a hint when there is nothing
 * to draw. The two warning cards share startWarningCard() for their head and then append rows.
 * Colours and fonts are read from the current theme during construction, so a palette change needs
 * a new card. Taps leave through copies of the HomeNavigation callbacks.
 */
#include "features/home/dashboard_cards.h"

#include "catalog/product_insights_summary.h"
#include "formatting/latin_digits.h"
#include "nav/routes.h"
#include "widgets/charts/orvane_area_chart.h"
#include "widgets/charts/orvane_bar_chart.h"
#include "widgets/charts/orvane_chart_frame.h"
#include "widgets/home_card_parts.h"
#include "widgets/kit/bare_layout.h"
#include "widgets/signal_colors.h"
#include "widgets/theme_application.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace orvane {
namespace {

// Returns the content widget and hands its layout back through `column`, with 8 between rows. The
// body has no parent yet, so the caller must pass it to setChild() on every path out of its
// constructor.
QWidget* dashCardBody(QVBoxLayout*& column)
{
    auto* body = new QWidget;
    column = bareColumn(body, 8);
    return body;
}

QLabel* dashCardTitle(const QString& text, QWidget* parent)
{
    return homeText(text, TextRole::titleMedium, currentOrvaneTheme().scheme.onSurface, true,
                    parent);
}

// Wrapping lets the longer hint sentences run over several lines instead of forcing the card
// wider.
QLabel* dashMutedLine(const QString& text, QWidget* parent, TextRole role = TextRole::bodyMedium)
{
    auto* label = homeText(text, role, mutedColor(), false, parent);
    label->setWordWrap(true);
    return label;
}

// A theme may leave its tertiary colour unset, which shows as an invalid QColor; the secondary
// colour then stands in, so the purchases series still gets a real colour.
QColor dashTertiary()
{
    const OrvaneColorScheme& scheme = currentOrvaneTheme().scheme;
    return scheme.tertiary.isValid() ? scheme.tertiary : scheme.secondary;
}

// A row that reacts to taps: a card without its own surface, at least 48 high.
SoftCard* dashTapRow(QWidget* content, std::function<void()> onTap, QWidget* parent)
{
    auto* row = new SoftCard(content, parent);
    row->setFlat(true);
    row->setColor(QColor(Qt::transparent));
    row->setPadding(QMargins(4, 4, 4, 4));
    row->setMinimumHeight(48);
    row->setOnTap(std::move(onTap));
    return row;
}

QHBoxLayout* dashRow(QWidget* owner, int spacing = 8)
{
    QHBoxLayout* row = bareRow(owner, spacing);
    return row;
}

// The start of a card that warns: its key and padding, and its body with the head in place (the
// icon and the title, the count in a pill keyed `countKey`).
struct WarningCardStart
{
    // Not yet installed in the card: the caller appends its rows to `column` and then calls
    // setChild(body).
    QWidget* body;
    QVBoxLayout* column;
    // Handed out so that a caller can adjust the title afterwards, as the at-risk card does to let
    // it wrap.
    QLabel* title;
};

// Sets up the card itself but leaves setChild() to the caller, because rows still have to be added
// below the head.
WarningCardStart startWarningCard(SoftCard& card, const QString& key, const QString& icon,
                                  const QString& title, const QString& count,
                                  const QString& countKey)
{
    card.setObjectName(key);
    card.setPadding(QMargins(16, 16, 16, 16));
    const QColor warning = stockWarningColor(currentOrvaneTheme());
    WarningCardStart start{nullptr, nullptr, nullptr};
    // Fills start.column by reference, so it has to run before the header is added at the end of
    // this function.
    start.body = dashCardBody(start.column);
    auto* header = new QWidget(start.body);
    QHBoxLayout* headerRow = dashRow(header);
    headerRow->addWidget(homeIcon(icon, warning, 22, header));
    start.title = dashCardTitle(title, header);
    // The title takes all the spare width, which pushes the count pill to the far end at its
    // natural size.
    headerRow->addWidget(start.title, 1);
    auto* pill = countPill(count, warning, header);
    pill->setObjectName(countKey);
    headerRow->addWidget(pill);
    start.column->addWidget(header);
    return start;
}

} // namespace

// Chooses between two layouts: a title with a hint for an empty trend, or an area chart whose
// header carries the title, the total and the change badge. The summary text is put together along
// the way and stays empty on the first path.
SalesTrendCard::SalesTrendCard(const SalesTrend& trend, MoneyFormatter formatter, QWidget* parent)
    : SoftCard(nullptr, parent)
{
    setObjectName(kKey);
    setPadding(QMargins(16, 16, 16, 16));
    QVBoxLayout* column = nullptr;
    QWidget* body = dashCardBody(column);
    if (isEmptyTrend(trend)) {
        column->addWidget(dashCardTitle(QStringLiteral("فروش"), body));
        auto* empty =
            dashMutedLine(QStringLiteral("هنوز فروشی ثبت نشده. با صدور اولین فاکتور فروش، روند "
                                         "فروش اینجا نمایش داده می‌شود."),
                          body);
        empty->setObjectName(kEmptyKey);
        column->addWidget(empty);
        setChild(body);
        return;
    }
    // Created without a parent because it is handed to the chart through setHeader() rather than
    // added to the card's column.
    auto* header = new QWidget;
    QVBoxLayout* headerColumn = bareColumn(header, 4);
    headerColumn->addWidget(dashCardTitle(QStringLiteral("فروش"), header));
    auto* totals = new QWidget(header);
    QHBoxLayout* totalsRow = dashRow(totals);
    // The one formatted string serves both the visible total and the summary, so what is read
    // aloud matches what is drawn.
    const QString amount = formatChartAmount(formatter, double(trend.total));
    // Elided and stretched, so a long amount gives way to the change badge instead of pushing it
    // out of the row.
    auto* total = new ElidedLabel(amount, totals);
    total->setObjectName(kTotalKey);
    QFont big = currentOrvaneTheme().font(TextRole::headlineSmall);
    big.setWeight(QFont::Bold);
    total->setFont(big);
    totalsRow->addWidget(total, 1);
    m_summary = QStringLiteral("فروش ") + amount;
    // Without a percentage to format there is no badge and no change phrase in the summary. The
    // branch dereferences trend.changePercent, so it relies on formatChangePercent() returning
    // nothing when that value is absent.
    if (const auto change = formatChangePercent(trend.changePercent)) {
        auto* badge = new ChangeBadge(*change, *trend.changePercent, totals);
        badge->setObjectName(kChangeKey);
        totalsRow->addWidget(badge, 0, Qt::AlignVCenter);
        m_summary += QStringLiteral("، ") + QStringLiteral("تغییر نسبت به دوره قبل ") + *change;
    }
    headerColumn->addWidget(totals);

    auto* chart = new OrvaneAreaChart(body);
    chart->setMoneyFormatter(formatter);
    chart->setHeader(header);
    chart->setChartHeight(160);
    chart->setEmptyText(QStringLiteral("هنوز داده‌ای برای نمایش نیست."));
    std::vector<OrvaneChartPoint> points;
    // Keeps the order of trend.series, so the series must arrive in the order it should be
    // plotted.
    for (const SalesTrendPoint& point : trend.series)
        points.push_back({point.label, point.total});
    chart->setPoints(std::move(points));
    chart->setSummary(m_summary);
    column->addWidget(chart);
    setChild(body);
}

// The title and the period line are added before the empty check, so both states show them; the
// legend, the totals and the chart follow only when there is something to compare.
SalesVsPurchasesCard::SalesVsPurchasesCard(const std::vector<SalesPurchasesMonth>& months,
                                           MoneyFormatter formatter, QWidget* parent)
    : SoftCard(nullptr, parent)
{
    setObjectName(kKey);
    setPadding(QMargins(16, 16, 16, 16));
    QVBoxLayout* column = nullptr;
    QWidget* body = dashCardBody(column);
    column->addWidget(dashCardTitle(QStringLiteral("فروش و خرید"), body));
    column->addWidget(dashMutedLine(QStringLiteral("شش ماه اخیر"), body, TextRole::bodySmall));
    if (isEmptySalesVsPurchases(months)) {
        auto* empty = dashMutedLine(
            QStringLiteral("هنوز فروش یا خریدی ثبت نشده. با ثبت فاکتورها، مقایسه "
                           "ماهانه اینجا نمایش داده می‌شود."),
            body);
        empty->setObjectName(kEmptyKey);
        column->addWidget(empty);
        setChild(body);
        return;
    }
    // These two colours feed both the legend and the chart's series. Taking them from one place
    // keeps a legend entry in step with its bars.
    const QColor sales = currentOrvaneTheme().scheme.primary;
    const QColor purchases = dashTertiary();
    auto* legend = new QWidget(body);
    legend->setObjectName(kLegendKey);
    QHBoxLayout* legendRow = dashRow(legend, 16);
    legendRow->addWidget(new OrvaneChartLegendItem(sales, QStringLiteral("فروش"), legend));
    legendRow->addWidget(new OrvaneChartLegendItem(purchases, QStringLiteral("خرید"), legend));
    legendRow->addStretch(1);
    column->addWidget(legend);

    double salesSum = 0;
    double purchasesSum = 0;
    std::vector<OrvaneBarGroup> groups;
    // Each group holds sales first and purchases second, the order setSeries() is given below.
    // Months of (100, 60) and (50, 40) give groups {100, 60} and {50, 40}, and sums of 150 and 100
    // for the summary.
    for (const SalesPurchasesMonth& month : months) {
        groups.push_back({month.label, {double(month.sales), double(month.purchases)}});
        salesSum += double(month.sales);
        purchasesSum += double(month.purchases);
    }
    // The wording speaks of the last six months while the loop adds up whatever it receives, so
    // `months` has to hold exactly that period.
    m_summary = QStringLiteral("مجموع شش ماه اخیر: فروش ") +
                formatChartAmount(formatter, salesSum) + QStringLiteral("، خرید ") +
                formatChartAmount(formatter, purchasesSum);
    auto* chart = new OrvaneBarChart(body);
    chart->setMoneyFormatter(formatter);
    // Names and colours are matched by position with each other and with the values in a group;
    // reordering one list means reordering all of them.
    chart->setSeries({QStringLiteral("فروش"), QStringLiteral("خرید")}, {sales, purchases});
    chart->setChartHeight(180);
    chart->setEmptyText(QStringLiteral("هنوز داده‌ای برای نمایش نیست."));
    chart->setGroups(std::move(groups));
    chart->setSummary(m_summary);
    column->addWidget(chart);
    setChild(body);
}

// Derives the row's object name from the party, so a party id of "42" gives "home-debtor-42" and
// rows of different parties can be told apart.
QString ReceivablesPayablesCard::debtorKey(const QString& partyId)
{
    return QStringLiteral("home-debtor-") + partyId;
}

// Stacks its parts from the general to the particular: the two totals, their proportion bar,
// overdue receivables with their aging, overdue payables, then the debtors. The last three appear
// only when they have something to show.
ReceivablesPayablesCard::ReceivablesPayablesCard(const ReceivablesPayablesSummary& summary,
                                                 MoneyFormatter formatter,
                                                 HomeNavigation navigation, QWidget* parent)
    : SoftCard(nullptr, parent)
{
    setObjectName(kKey);
    setPadding(QMargins(16, 16, 16, 16));
    const OrvaneTheme& theme = currentOrvaneTheme();
    const QColor success = successColor(theme);
    const QColor error = theme.scheme.error;
    QVBoxLayout* column = nullptr;
    QWidget* body = dashCardBody(column);
    column->addWidget(dashCardTitle(QStringLiteral("مطالبات و بدهی‌ها"), body));
    if (isEmptySummary(summary)) {
        auto* empty = dashMutedLine(
            QStringLiteral(
                "هنوز مطالبه یا بدهی‌ای ثبت نشده. با ثبت فاکتورهای "
                "نسیه، وضعیت حساب‌ها اینجا نمایش داده می‌شود."),
            body);
        empty->setObjectName(kEmptyKey);
        column->addWidget(empty);
        setChild(body);
        return;
    }
    // Captures the formatter by reference, which is fine only because the lambda is used inside
    // this constructor and never stored in a tap callback.
    const auto amountText = [&](qint64 amount) {
        return formatChartAmount(formatter, double(amount));
    };

    auto* totals = new QWidget(body);
    QHBoxLayout* totalsRow = dashRow(totals, 12);
    // Adds one total with its caption. Both calls use the same stretch of 1, so receivables and
    // payables share the row's width evenly.
    const auto block = [&](const QString& key, const QString& label, qint64 amount,
                           const QColor& color) {
        auto* blockWidget = new QWidget(totals);
        blockWidget->setObjectName(key);
        QVBoxLayout* blockColumn = bareColumn(blockWidget, 2);
        blockColumn->addWidget(dashMutedLine(label, blockWidget, TextRole::bodySmall));
        auto* value = new ElidedLabel(amountText(amount), blockWidget);
        QFont font = theme.font(TextRole::titleMedium);
        font.setWeight(QFont::Bold);
        value->setFont(font);
        // color.name() yields the form #rrggbb without alpha, which suffices here because both
        // colours are used at full strength.
        value->setStyleSheet(QStringLiteral("color: %1;").arg(color.name()));
        blockColumn->addWidget(value);
        totalsRow->addWidget(blockWidget, 1);
    };
    block(kReceivablesKey, QStringLiteral("از مشتریان (مطالبات)"), summary.receivableTotal,
          success);
    block(kPayablesKey, QStringLiteral("به تأمین‌کنندگان (بدهی)"),
          summary.payableTotal, error);
    column->addWidget(totals);

    // Given to both share bars below; the plain surface colour steps in when the theme does not
    // define the container colour.
    const QColor plain = theme.scheme.surfaceContainerHighest.isValid()
                             ? theme.scheme.surfaceContainerHighest
                             : theme.scheme.surface;
    // The raw amounts are passed, not percentages: totals of 300 and 100 arrive as segments of 300
    // and 100.
    auto* proportion = new ShareBar(
        {{double(summary.receivableTotal), success}, {double(summary.payableTotal), error}}, 2,
        plain, body);
    proportion->setObjectName(kProportionKey);
    column->addWidget(proportion);

    // The aging block sits inside this condition, so with no overdue receivables it is left out
    // whatever summary.aging contains.
    if (summary.overdueTotal > 0) {
        auto* content = new QWidget;
        QHBoxLayout* line = dashRow(content);
        line->addWidget(homeIcon(QStringLiteral("schedule"), error, 18, content));
        line->addWidget(
            homeText(QStringLiteral("سررسید گذشته: ") + amountText(summary.overdueTotal),
                     TextRole::bodyMedium, error, true, content),
            1);
        line->addWidget(homeIcon(QStringLiteral("chevron_left"), mutedColor(), 20, content));
        auto* row = dashTapRow(
            content,
            [push = navigation.push] {
                if (push)
                    push(routes::kInvoices + QStringLiteral("?overdue=1"));
            },
            body);
        row->setObjectName(kOverdueKey);
        column->addWidget(row);

        const std::vector<AgingBucket> buckets = agingBuckets(summary.aging);
        if (!buckets.empty()) {
            auto* aging = new QWidget(body);
            aging->setObjectName(kAgingKey);
            QVBoxLayout* agingColumn = bareColumn(aging, 4);
            std::vector<ShareBar::Segment> segments;
            // One hue for all buckets, told apart by opacity alone. An error colour of #ba1a1a
            // with an opacity of 0.5 becomes #80ba1a1a.
            const auto colorOf = [&](const AgingBucket& bucket) {
                QColor color = error;
                color.setAlphaF(bucket.opacity);
                return color;
            };
            // The bar and the legend walk the same vector, so segments and legend lines come in
            // the same order.
            for (const AgingBucket& bucket : buckets)
                segments.push_back({double(bucket.amount), colorOf(bucket)});
            agingColumn->addWidget(new ShareBar(std::move(segments), 0, plain, aging));
            for (const AgingBucket& bucket : buckets) {
                auto* legend = new QWidget(aging);
                QHBoxLayout* legendRow = dashRow(legend);
                auto* dot = new QLabel(legend);
                dot->setFixedSize(8, 8);
                // HexArgb keeps the alpha in the style sheet; the default name() would drop it and
                // give every dot the same colour. The radius of 4 is half of the fixed size of 8,
                // which makes the dot round.
                dot->setStyleSheet(QStringLiteral("background: %1; border-radius: 4px;")
                                       .arg(colorOf(bucket).name(QColor::HexArgb)));
                legendRow->addWidget(dot, 0, Qt::AlignVCenter);
                legendRow->addWidget(homeText(bucket.label, TextRole::bodySmall,
                                              theme.scheme.onSurface, false, legend),
                                     1);
                legendRow->addWidget(homeText(amountText(bucket.amount), TextRole::bodySmall,
                                              theme.scheme.onSurface, true, legend));
                agingColumn->addWidget(legend);
            }
            column->addWidget(aging);
        }
    }

    // Independent of the overdue receivables above. This row is a plain widget without a tap
    // action, and its icon is muted, since it reports the shop's own debt.
    if (summary.overduePayableTotal > 0) {
        auto* row = new QWidget(body);
        row->setObjectName(kPayablesOverdueKey);
        QHBoxLayout* line = dashRow(row);
        line->addWidget(homeIcon(QStringLiteral("schedule"), mutedColor(), 18, row));
        line->addWidget(homeText(QStringLiteral("بدهی سررسیدگذشته ما: ") +
                                     amountText(summary.overduePayableTotal),
                                 TextRole::bodyMedium, theme.scheme.onSurface, false, row),
                        1);
        column->addWidget(row);
    }

    // shownDebtors() decides who is listed; the heading is added only together with at least one
    // row.
    const std::vector<DebtorBalance> debtors = shownDebtors(summary);
    if (!debtors.empty()) {
        column->addWidget(dashMutedLine(QStringLiteral("بیشترین بدهکاران"), body));
        for (const DebtorBalance& debtor : debtors) {
            auto* content = new QWidget;
            QHBoxLayout* line = dashRow(content);
            auto* name = new ElidedLabel(debtor.name, content);
            name->setFont(theme.font(TextRole::bodyMedium));
            line->addWidget(name, 1);
            line->addWidget(
                homeText(amountText(debtor.balance), TextRole::bodyMedium, error, true, content));
            auto* row = dashTapRow(
                content,
                [push = navigation.push, id = debtor.partyId] {
                    if (push)
                        push(QStringLiteral("/parties/") + id);
                },
                body);
            row->setObjectName(debtorKey(debtor.partyId));
            // The visible name may be elided, so the full one is set on the row for assistive
            // technology.
            row->setAccessibleName(debtor.name);
            column->addWidget(row);
        }
    }
    setChild(body);
}

// The whole card is a single tap target that leads to the product list with `go`; its item rows
// are plain widgets, unlike the tappable rows in the receivables and at-risk cards.
LowStockCard::LowStockCard(const LowStockSummary& summary, HomeNavigation navigation,
                           QWidget* parent)
    : SoftCard(nullptr, parent)
{
    const auto [body, column, title] = startWarningCard(
        *this, kKey, QStringLiteral("inventory_2"), QStringLiteral("کالاهای رو به اتمام"),
        QString::number(summary.count) + QStringLiteral(" مورد"), kCountKey);
    const OrvaneTheme& theme = currentOrvaneTheme();
    const QColor warning = stockWarningColor(theme);
    for (const LowStockItem& item : summary.items) {
        auto* row = new QWidget(body);
        QHBoxLayout* line = dashRow(row);
        auto* name = new ElidedLabel(item.name, row);
        name->setFont(theme.font(TextRole::bodyMedium));
        line->addWidget(name, 1);
        // Items still in stock get the warning colour; a quantity of zero or below gets the error
        // colour.
        line->addWidget(homeText(lowStockQuantityText(item), TextRole::bodyMedium,
                                 item.stockQuantity > 0 ? warning : theme.scheme.error, true, row));
        column->addWidget(row);
    }
    // summary.count is the full number and summary.items the rows drawn, so the two may differ.
    // The closing line appears only for a positive remainder.
    if (const qint64 rest = notListedCount(summary.count, summary.items.size()); rest > 0)
        column->addWidget(dashMutedLine(QStringLiteral("و ") + QString::number(rest) +
                                            QStringLiteral(" کالای دیگر"),
                                        body, TextRole::bodySmall));
    setChild(body);
    // Copies the callback for use after construction, and does nothing on a tap when none was
    // supplied.
    setOnTap([go = navigation.go] {
        if (go)
            go(routes::kProducts);
    });
}

// Takes a numeric id, unlike debtorKey(): 42 gives "home-at-risk-42".
QString AtRiskCustomersCard::customerKey(qint64 partyId)
{
    return QStringLiteral("home-at-risk-%1").arg(partyId);
}

// Lists regular customers with their usual gap and the days since the last purchase. The card
// itself has no tap action; each row opens its own customer.
AtRiskCustomersCard::AtRiskCustomersCard(const AtRiskCustomers& customers,
                                         HomeNavigation navigation, QWidget* parent)
    : SoftCard(nullptr, parent)
{
    const auto [body, column, title] =
        startWarningCard(*this, kKey, QStringLiteral("notifications_paused"),
                         QStringLiteral("مشتری‌هایی که مدتیه نخریدن"),
                         faCount(customers.count) + QStringLiteral(" نفر"), kCountKey);
    // This title is a long phrase sharing its line with the pill, so it may break rather than
    // claim the full width.
    title->setWordWrap(true);
    const OrvaneTheme& theme = currentOrvaneTheme();
    const QColor warning = stockWarningColor(theme);
    column->addWidget(dashMutedLine(
        QStringLiteral(
            "مشتری‌های ثابتی که از زمان همیشگی‌شان بیشتر گذشته؛ "
            "یه تماس دوستانه بد نیست."),
        body, TextRole::bodySmall));
    for (const AtRiskCustomer& customer : customers.items) {
        auto* content = new QWidget;
        QHBoxLayout* line = dashRow(content);
        // This layout has no parent until addLayout() below, so the labels are given `content` as
        // their parent explicitly.
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto* name = new ElidedLabel(customer.name, content);
        name->setFont(theme.font(TextRole::bodyMedium));
        texts->addWidget(name);
        texts->addWidget(dashMutedLine(QStringLiteral("معمولاً هر ") +
                                           faCount(customer.typicalGapDays) +
                                           QStringLiteral(" روز می‌خرید"),
                                       content, TextRole::bodySmall));
        line->addLayout(texts, 1);
        line->addWidget(homeText(faCount(customer.daysSinceLast) + QStringLiteral(" روز پیش"),
                                 TextRole::bodyMedium, warning, true, content));
        auto* row = dashTapRow(
            content,
            [push = navigation.push, id = customer.partyId] {
                if (push)
                    push(routes::withId(routes::kParty, id));
            },
            body);
        row->setObjectName(customerKey(customer.partyId));
        row->setAccessibleName(customer.name);
        column->addWidget(row);
    }
    // As in the low-stock card, the pill shows the full count, and this line accounts for the
    // customers that have no row.
    if (const qint64 rest = notListedCount(customers.count, customers.items.size()); rest > 0)
        column->addWidget(
            dashMutedLine(QStringLiteral("و ") + faCount(rest) + QStringLiteral(" نفر دیگر"), body,
                          TextRole::bodySmall));
    setChild(body);
}

} // namespace orvane
