// The dashboard cards drawn from given figures: what each shows, hides and where its taps lead;
// and the platform card's text.

#include "features/home/dashboard_cards.h"
#include "features/home/platform_intro_card.h"
#include "platform/testing/sync_await.h"
#include "widgets/charts/orvane_area_chart.h"
#include "widgets/charts/orvane_bar_chart.h"
#include "widgets/home_card_parts.h"
#include "widgets/signal_colors.h"
#include "widgets/theme_application.h"

#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

namespace orvane::home_test {
namespace {

// U+2212 is the true minus sign, a different character from the ASCII hyphen. The expected badge
// and summary texts match only if the card writes this one for a fall.
const QString kMinus = QString(QChar(0x2212));

// The texts of every label under `root`, full texts for cut ones.
QStringList textsUnder(const QWidget* root)
{
    // The search goes through all depths and takes hidden labels too. `root` must not be null.
    // Labels come in child order, which the aging test relies on to compare positions.
    QStringList texts;
    for (const QLabel* label : root->findChildren<QLabel*>()) {
        // A cut label may hold a shortened text, so its full text is taken. The cast gives null
        // for a plain QLabel, which falls through to text().
        if (const auto* cut = qobject_cast<const ElidedLabel*>(label))
            texts << cut->fullText();
        else
            texts << label->text();
    }
    return texts;
}

// Records where the taps of a card lead. The callbacks from navigation() hold a pointer to this
// object, so it must stay in place and outlive the card; the tests declare it before the card for
// that reason.
struct Taps
{
    QStringList pushed;
    QStringList gone;
    HomeNavigation navigation()
    {
        // The two callbacks are told apart by position alone: the first records pushed locations,
        // the second records those that replace the current page.
        return {[this](const QString& l) { pushed << l; }, [this](const QString& l) { gone << l; }};
    }
};

void tap(QWidget* widget)
{
    // A fatal assertion leaves only this helper, not the test that called it. A null widget is
    // therefore reported and not clicked, and the caller goes on to its own checks.
    ASSERT_NE(widget, nullptr);
    widget->show();
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

// Total, change and points are set independently, so a test can build figures that disagree, such
// as a total of 0 with one point of 40,000. No points gives an empty series.
SalesTrend trendOf(qint64 total, std::optional<double> change, std::vector<qint64> points)
{
    SalesTrend trend;
    trend.total = total;
    trend.changePercent = change;
    // Labels follow the index, so the second point is "p1" and a chart that changed the order
    // would be noticed.
    for (std::size_t i = 0; i < points.size(); ++i)
        trend.series.push_back({QStringLiteral("p%1").arg(i), {}, {}, points[i]});
    return trend;
}

TEST(PlatformIntroCardTest, TheProductIsNamedInPersianOnEveryPlatform)
{
    for (const AppPlatform platform :
         {AppPlatform::windows, AppPlatform::android, AppPlatform::web, AppPlatform::ios}) {
        const QString text = PlatformIntroCard::textFor(platform);
        SCOPED_TRACE(text.toStdString());
        // The trailing space in the prefix makes the Persian name a whole word at the start of the
        // text. The next check rules out the Latin spelling anywhere in it.
        EXPECT_TRUE(text.startsWith(QStringLiteral("اوروان ")));
        EXPECT_FALSE(text.contains(QStringLiteral("Orvane")));
    }
}

TEST(SalesTrendCardTest, emptyChartBadgeAndSummary)
{
    {
        // Every point and the total are zero, so the empty view takes the chart's place, even
        // though a change of 5.0 is given.
        SalesTrendCard card(trendOf(0, 5.0, {0, 0, 0}), kTomanFormatter);
        EXPECT_NE(card.findChild<QWidget*>(SalesTrendCard::kEmptyKey), nullptr);
        EXPECT_EQ(card.findChild<OrvaneAreaChart*>(), nullptr);
    }
    {
        // Total 0 but one point above zero: the chart, in the series order.
        SalesTrendCard card(trendOf(0, std::nullopt, {0, 40'000, 0}), kTomanFormatter);
        EXPECT_EQ(card.findChild<QWidget*>(SalesTrendCard::kEmptyKey), nullptr);
        auto* chart = card.findChild<OrvaneAreaChart*>();
        ASSERT_NE(chart, nullptr);
        ASSERT_EQ(chart->points().size(), 3u);
        // The chart keeps the raw amount of 40,000. The toman formatter affects texts, not the
        // plotted values.
        EXPECT_EQ(chart->points()[1], (OrvaneChartPoint{QStringLiteral("p1"), 40'000}));
        EXPECT_EQ(card.findChild<QWidget*>(SalesTrendCard::kChangeKey), nullptr);
        // Without a change percent the badge is absent and the summary ends after the total, with
        // no clause about the previous period.
        EXPECT_EQ(card.summary(), QStringLiteral("فروش ۰ تومان"));
    }
    struct Case
    {
        double change;
        QString text;
        // A function rather than a colour, so the theme is asked when the badge is checked and not
        // when the table is built.
        QColor (*color)();
    };
    // The sign comes from the unrounded change and the digits from the rounded one: 0.3 gives a
    // plus with zero, and -0.5 rounds away from zero to a minus with one. Only an exact 0.0 has no
    // sign and the muted colour.
    const Case cases[] = {
        {12.4, QStringLiteral("+۱۲٪"), [] { return successColor(); }},
        {0.3, QStringLiteral("+۰٪"), [] { return successColor(); }},
        {-0.5, kMinus + QStringLiteral("۱٪"), [] { return currentOrvaneTheme().scheme.error; }},
        {0.0, QStringLiteral("۰٪"), [] { return mutedColor(); }},
    };
    for (const Case& c : cases) {
        // One toman is ten rials, so 1,234,560 is written as 123,456 in the summary, in Persian
        // digits with Persian separators.
        SalesTrendCard card(trendOf(1'234'560, c.change, {1'234'560}), kTomanFormatter);
        auto* badge = card.findChild<ChangeBadge*>(SalesTrendCard::kChangeKey);
        ASSERT_NE(badge, nullptr) << c.change;
        EXPECT_EQ(badge->text(), c.text);
        EXPECT_EQ(badge->color(), c.color()) << c.change;
        EXPECT_EQ(card.summary(),
                  QStringLiteral("فروش ۱۲۳٬۴۵۶ تومان، تغییر نسبت به دوره قبل ") + c.text);
    }
}

TEST(SalesVsPurchasesCardTest, legendAndChartOnlyWithFigures)
{
    {
        // A month is present but both its figures are zero, which counts as empty: the legend is
        // hidden too.
        SalesVsPurchasesCard card({{QStringLiteral("فروردین"), {}, {}, 0, 0}}, kTomanFormatter);
        EXPECT_NE(card.findChild<QWidget*>(SalesVsPurchasesCard::kEmptyKey), nullptr);
        EXPECT_EQ(card.findChild<QWidget*>(SalesVsPurchasesCard::kLegendKey), nullptr);
    }
    SalesVsPurchasesCard card({{QStringLiteral("فروردین"), {}, {}, 100, 0},
                               {QStringLiteral("اردیبهشت"), {}, {}, 50, 300}},
                              MoneyFormatter{CurrencyUnit::rial});
    EXPECT_NE(card.findChild<QWidget*>(SalesVsPurchasesCard::kLegendKey), nullptr);
    auto* chart = card.findChild<OrvaneBarChart*>();
    ASSERT_NE(chart, nullptr);
    ASSERT_EQ(chart->groups().size(), 2u);
    // Each group holds sales first, then purchases. The summary adds them across the months: 100 +
    // 50 = 150 for sales and 0 + 300 = 300 for purchases, unscaled because this formatter is in
    // rials.
    EXPECT_EQ(chart->groups()[1].values, (std::vector<double>{50, 300}));
    EXPECT_EQ(card.summary(), QStringLiteral("مجموع شش ماه اخیر: فروش ۱۵۰ ریال، خرید ۳۰۰ ریال"));
}

ReceivablesPayablesSummary summaryOf(qint64 receivable, qint64 payable, qint64 overdue,
                                     OverdueAging aging, int debtors)
{
    ReceivablesPayablesSummary summary;
    summary.receivableTotal = receivable;
    summary.payableTotal = payable;
    summary.overdueTotal = overdue;
    summary.aging = aging;
    // Party ids start at 40 and rise by one, so the tests can rebuild a debtor's row key from its
    // index.
    for (int i = 0; i < debtors; ++i)
        summary.topDebtors.push_back(
            {QString::number(40 + i), QStringLiteral("بدهکار %1").arg(i), 10});
    return summary;
}

TEST(ReceivablesPayablesCardTest, partsShownByTheFigures)
{
    struct Case
    {
        const char* name;
        ReceivablesPayablesSummary summary;
        bool empty;
        std::size_t segments; // of the proportion bar
        bool overdueRow;
        bool aging;
        int debtorRows;
    };
    // A single debtor is enough to make the card non-empty, and the bar then exists with no
    // segments. Each total above zero adds one segment. The aging part needs both an overdue total
    // and a bucket above zero: buckets of 5 and 5 with nothing overdue show neither part. Eight
    // debtors give five rows.
    const Case cases[] = {
        {"nothing at all", summaryOf(0, 0, 0, {}, 0), true, 0, false, false, 0},
        {"one debtor alone", summaryOf(0, 0, 0, {}, 1), false, 0, false, false, 1},
        {"receivables only", summaryOf(100, 0, 0, {}, 0), false, 1, false, false, 0},
        {"both", summaryOf(100, 50, 0, {}, 8), false, 2, false, false, 5},
        {"aging without overdue", summaryOf(100, 0, 0, {5, 5, 0, 0}, 0), false, 1, false, false, 0},
        {"overdue without aging", summaryOf(100, 0, 30, {}, 0), false, 1, true, false, 0},
        {"overdue with aging", summaryOf(100, 0, 30, {0, 0, 0, 30}, 0), false, 1, true, true, 0},
    };
    for (const Case& c : cases) {
        Taps taps;
        ReceivablesPayablesCard card(c.summary, kTomanFormatter, taps.navigation());
        card.resize(400, 600);
        EXPECT_EQ(card.findChild<QWidget*>(ReceivablesPayablesCard::kEmptyKey) != nullptr, c.empty)
            << c.name;
        auto* bar = card.findChild<ShareBar*>(ReceivablesPayablesCard::kProportionKey);
        EXPECT_EQ(bar != nullptr, !c.empty) << c.name;
        if (bar)
            EXPECT_EQ(bar->drawn().size(), c.segments) << c.name;
        EXPECT_EQ(card.findChild<QWidget*>(ReceivablesPayablesCard::kOverdueKey) != nullptr,
                  c.overdueRow)
            << c.name;
        EXPECT_EQ(card.findChild<QWidget*>(ReceivablesPayablesCard::kAgingKey) != nullptr, c.aging)
            << c.name;
        int rows = 0;
        // Ids 40 to 47 cover the largest case, so rows beyond the fifth would be counted if the
        // card drew them.
        for (int i = 0; i < 8; ++i)
            rows += card.findChild<QWidget*>(
                        ReceivablesPayablesCard::debtorKey(QString::number(40 + i))) != nullptr;
        EXPECT_EQ(rows, c.debtorRows) << c.name;
    }
}

TEST(ReceivablesPayablesCardTest, rowsLeadToTheOverdueListAndTheDebtor)
{
    Taps taps;
    ReceivablesPayablesCard card(summaryOf(100, 40, 30, {10, 0, 0, 20}, 2), kTomanFormatter,
                                 taps.navigation());
    card.resize(400, 600);
    card.show();
    tap(card.findChild<QWidget*>(ReceivablesPayablesCard::kOverdueKey));
    tap(card.findChild<QWidget*>(ReceivablesPayablesCard::debtorKey(QStringLiteral("41"))));
    // The order matches the two taps. The second debtor, 41, is tapped rather than the first,
    // which shows that a row leads to its own party.
    EXPECT_EQ(taps.pushed,
              (QStringList{QStringLiteral("/invoices?overdue=1"), QStringLiteral("/parties/41")}));
    // The overdue total of 30 rials is written as 3 tomans.
    EXPECT_TRUE(textsUnder(&card).contains(QStringLiteral("سررسید گذشته: ۳ تومان")));
    // Two age buckets above zero: their two legend lines, youngest first.
    const QStringList texts =
        textsUnder(card.findChild<QWidget*>(ReceivablesPayablesCard::kAgingKey));
    EXPECT_LT(texts.indexOf(QStringLiteral("۱ تا ۳۰ روز")),
              texts.indexOf(QStringLiteral("بیش از ۹۰ روز")));
    // The second bucket is zero, so it gets no legend line.
    EXPECT_FALSE(texts.contains(QStringLiteral("۳۱ تا ۶۰ روز")));
}

TEST(LowStockCardTest, rowsRestLineAndTheWholeCardGoesToProducts)
{
    LowStockSummary summary;
    summary.count = 12;
    // Quantities run from 0 to 4. Item 0 reads as out of stock, item 4 shows its number with the
    // unit, and the rest line counts what the rows leave out: 12 - 5 = 7.
    for (int i = 0; i < 5; ++i)
        summary.items.push_back(
            {i, QStringLiteral("کالا %1").arg(i), QStringLiteral("عدد"), double(i), {}});
    Taps taps;
    LowStockCard card(summary, taps.navigation());
    const QStringList texts = textsUnder(&card);
    EXPECT_EQ(card.findChild<QLabel*>(LowStockCard::kCountKey)->text(), QStringLiteral("12 مورد"));
    EXPECT_TRUE(texts.contains(QStringLiteral("ناموجود"))) << "stock 0";
    EXPECT_TRUE(texts.contains(QStringLiteral("4 عدد")));
    EXPECT_TRUE(texts.contains(QStringLiteral("و 7 کالای دیگر")));
    card.resize(400, 400);
    tap(&card);
    // The tap lands on the card itself, not on a row, and goes through the replacing callback, so
    // nothing is pushed.
    EXPECT_EQ(taps.gone, QStringList{QStringLiteral("/products")});
    EXPECT_TRUE(taps.pushed.isEmpty()) << "the product list replaces home";
}

TEST(AtRiskCustomersCardTest, persianCountsAndRows)
{
    AtRiskCustomers customers;
    // The count is larger than the list on purpose: with one row given, the rest line must say 14
    // - 1 = 13.
    customers.count = 14;
    // The last two figures are the days since the last purchase, 45, and the usual gap in days,
    // 12, as the expected texts show.
    customers.items = {{9, QStringLiteral("مریم"), 45, 12}};
    Taps taps;
    AtRiskCustomersCard card(customers, taps.navigation());
    card.resize(400, 400);
    card.show();
    EXPECT_EQ(card.findChild<QLabel*>(AtRiskCustomersCard::kCountKey)->text(),
              QStringLiteral("۱۴ نفر"));
    const QStringList texts = textsUnder(&card);
    EXPECT_TRUE(texts.contains(QStringLiteral("معمولاً هر ۱۲ روز می‌خرید")));
    EXPECT_TRUE(texts.contains(QStringLiteral("۴۵ روز پیش")));
    EXPECT_TRUE(texts.contains(QStringLiteral("و ۱۳ نفر دیگر")));
    tap(card.findChild<QWidget*>(AtRiskCustomersCard::customerKey(9)));
    EXPECT_EQ(taps.pushed, QStringList{QStringLiteral("/parties/9")});
}

} // namespace
} // namespace orvane::home_test
