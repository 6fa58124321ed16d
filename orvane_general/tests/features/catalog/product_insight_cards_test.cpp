// The insight cards built from small figures: which parts show and what they read; the counting
// figure and the share bars, moving on a stepped animation clock or jumping with reduced motion.

#include "catalog/insight_formatters.h"
#include "features/catalog/insight_blocks.h"
#include "features/catalog/product_insight_cards.h"
#include "platform/testing/sync_await.h"

#include <gtest/gtest.h>

#include <QAbstractAnimation>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

namespace orvane {
namespace {

QString textOf(QWidget* root, const QString& key)
{
    auto* label = root->findChild<QLabel*>(key);
    return label ? label->text() : QStringLiteral("<none>");
}

TEST(ProductInsightCardsTest, TheHeroShowsWhatTheSnapshotHolds)
{
    struct Case
    {
        const char* what;
        // Filled by position. The sixth to eighth figures belong together: in the first case 1200
        // - 1000 = 200, and 200 of 1000 is the +20% expected; in the second 750 - 1000 = -250
        // gives -25%. With a cost of 0 there is nothing to divide by, so the third case expects no
        // percentage line although its profit is 500.
        ProductSnapshot snapshot;
        bool capital;
        QString percent; // "<none>" when no percentage line
        bool outChip, lowChip, uncosted;
    };
    const MoneyFormatter rials(CurrencyUnit::rial);
    const std::vector<Case> cases{
        {"a gain",
         {3, 1, 0, 2, 1, 1000, 1200, 200, 0},
         true,
         QStringLiteral("+۲۰٪"),
         true,
         true,
         false},
        // A loss reads with its own sign only.
        {"a loss",
         {3, 1, 0, 0, 0, 1000, 750, -250, 2},
         true,
         QStringLiteral("-۲۵٪"),
         false,
         false,
         true},
        {"a sale value without cost",
         {1, 0, 0, 0, 0, 0, 500, 500, 1},
         true,
         QStringLiteral("<none>"),
         false,
         false,
         true},
        {"no stock",
         {0, 0, 0, 0, 0, 0, 0, 0, 0},
         false,
         QStringLiteral("<none>"),
         false,
         false,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<QWidget> hero(capitalHeroCard(c.snapshot, rials, true));
        EXPECT_EQ(hero->findChild<QWidget*>(QStringLiteral("product-insights-capital")) != nullptr,
                  c.capital);
        EXPECT_EQ(hero->findChild<QWidget*>(QStringLiteral("product-insights-no-stock")) != nullptr,
                  !c.capital);
        EXPECT_EQ(textOf(hero.get(), QStringLiteral("product-insights-potential-profit-percent")),
                  c.percent);
        EXPECT_EQ(hero->findChild<QWidget*>(QStringLiteral("product-insights-out-chip")) != nullptr,
                  c.outChip);
        EXPECT_EQ(hero->findChild<QWidget*>(QStringLiteral("product-insights-low-chip")) != nullptr,
                  c.lowChip);
        EXPECT_EQ(hero->findChild<QWidget*>(QStringLiteral("product-insights-uncosted")) != nullptr,
                  c.uncosted);
        EXPECT_NE(hero->findChild<QWidget*>(QStringLiteral("product-insights-count-chip")), nullptr)
            << "always shown";
    }
}

// Each period's chip reads as the home page's does, the current one checked; a tap asks for its
// period.
TEST(ProductInsightCardsTest, ThePeriodChipsNameTheirPeriods)
{
    std::optional<DashboardPeriod> asked;
    const std::unique_ptr<QWidget> chips(
        periodChips(DashboardPeriod::month, [&](DashboardPeriod period) { asked = period; }));
    const struct
    {
        DashboardPeriod period;
        const char16_t* text;
    } cases[] = {{DashboardPeriod::today, u"امروز"},
                 {DashboardPeriod::sevenDays, u"۷ روز"},
                 {DashboardPeriod::month, u"این ماه"},
                 {DashboardPeriod::fiscalYear, u"امسال مالی"}};
    for (const auto& c : cases) {
        auto* chip = chips->findChild<QPushButton*>(periodChipKey(c.period));
        ASSERT_NE(chip, nullptr) << toWire(c.period).toStdString();
        EXPECT_EQ(chip->text(), QString::fromUtf16(c.text));
        // Read before this chip's own click. When month's turn comes, today and sevenDays have
        // already been clicked, so the check must stay with the period the chips were built for
        // and not follow the tap.
        EXPECT_EQ(chip->isChecked(), c.period == DashboardPeriod::month);
        chip->click();
        EXPECT_EQ(asked, c.period);
    }
}

TEST(ProductInsightCardsTest, ThePeriodNoteFollowsTheSoldAndUncostedCounts)
{
    // Nothing sold drops the note even with 4 products lacking a cost. The part about missing
    // costs is added after the sold count, just when it is above 0.
    struct Case
    {
        qint64 sold, withoutCost;
        QString note;
    };
    for (const Case& c :
         {Case{0, 4, QStringLiteral("<none>")}, Case{3, 0, QStringLiteral("۳ محصول فروخته شده")},
          Case{3, 2,
               QStringLiteral("۳ محصول فروخته شده · سود ۲ کالا (بدون قیمت خرید) حساب نشده")}}) {
        ProductInsights insights;
        insights.soldProductsCount = c.sold;
        insights.withoutCostCount = c.withoutCost;
        std::unique_ptr<QWidget> card(periodSummaryCard(insights, kTomanFormatter));
        EXPECT_EQ(textOf(card.get(), QStringLiteral("product-insights-period-note")), c.note)
            << c.sold << " sold, " << c.withoutCost << " without cost";
    }
}

TEST(ProductInsightCardsTest, IdleStockNamesTheRestOnlyWhenItemsAreLeftOut)
{
    // Two idle products are counted but one is listed, so the rest is 2 - 1 = 1. Setting count to
    // 1 below leaves 1 - 1 = 0, and the line must go rather than read zero.
    IdleStock idle{30, 2, 1000, {{7, QStringLiteral("الف"), QStringLiteral("عدد"), 2, 500, 40}}};
    std::unique_ptr<QWidget> card(idleStockCard(idle, kTomanFormatter, {}));
    EXPECT_EQ(textOf(card.get(), QStringLiteral("product-insights-idle-rest")),
              QStringLiteral("و ۱ کالای دیگر"));
    EXPECT_NE(card->findChild<QWidget*>(QStringLiteral("idle-7")), nullptr);
    idle.count = 1;
    card.reset(idleStockCard(idle, kTomanFormatter, {}));
    EXPECT_EQ(card->findChild<QWidget*>(QStringLiteral("product-insights-idle-rest")), nullptr);
}

// A product's line on the idle and below-cost cards reads its name, its figure at the end, and
// opens its product on a click.
TEST(ProductInsightCardsTest, AProductsLineReadsItsFiguresAndOpensIt)
{
    std::optional<qint64> opened;
    const OpenProduct open = [&](qint64 id) { opened = id; };
    const IdleStock idle{
        30, 1, 1000, {{7, QStringLiteral("الف"), QStringLiteral("عدد"), 2, 500, 40}}};
    BelowCostSummary belowCost;
    belowCost.count = 1;
    ProductRankItem sold;
    sold.productId = 9;
    sold.name = QStringLiteral("ب");
    sold.profit = -2'000;
    belowCost.items = {sold};
    const struct
    {
        std::unique_ptr<QWidget> card;
        QString line;
        qint64 product;
    } cases[] = {{std::unique_ptr<QWidget>(idleStockCard(idle, kTomanFormatter, open)),
                  QStringLiteral("idle-7"), 7},
                 {std::unique_ptr<QWidget>(belowCostCard(belowCost, kTomanFormatter, open)),
                  QStringLiteral("below-cost-9"), 9}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        auto* line = c.card->findChild<QWidget*>(c.line);
        ASSERT_NE(line, nullptr);
        QStringList texts;
        for (QLabel* label : line->findChildren<QLabel*>())
            texts << label->text();
        EXPECT_TRUE(texts.contains(c.product == 7 ? QStringLiteral("الف") : QStringLiteral("ب")))
            << texts.join(u'|').toStdString();
        opened.reset();
        QTest::mouseClick(line, Qt::LeftButton);
        EXPECT_EQ(opened, c.product);
    }
    // The profit is in rials and the formatter shows tomans, ten rials each: -2'000 becomes 200.
    // The word for loss carries the sign, so no minus appears.
    EXPECT_EQ(cases[1].card->findChild<QLabel*>(QStringLiteral("below-cost-value"))->text(),
              QStringLiteral("زیان ۲۰۰ تومان"));
}

TEST(ProductInsightCardsTest, CategorySharesLeaveOutZerosAndNameTheNameless)
{
    // Shares are taken from the first figure: 300 + 100 + 0 = 400, so 300 is 75% and 100 is 25%.
    // The last category has 0 there and is left out, though its second figure is 10. The nullopt
    // name gets the label for no category.
    const std::vector<CategoryShare> shares{{QStringLiteral("لبنیات"), 300, 0},
                                            {std::nullopt, 100, 50},
                                            {QStringLiteral("نان"), 0, 10}};
    std::unique_ptr<QWidget> card(categoryShareCard(shares, kTomanFormatter, true));
    QStringList shown;
    // The lines share one object name and come back in the order they were added, so the
    // comparison below checks their order too.
    for (QWidget* line : card->findChildren<QWidget*>(QStringLiteral("category-share")))
        shown << line->accessibleName();
    EXPECT_EQ(shown,
              (QStringList{QStringLiteral("لبنیات، ۷۵٪"), QStringLiteral("بدون دسته، ۲۵٪")}));
}

// Qt's animations read their time from this driver while it lives; the test moves it on.
class SteppedAnimationClock final : public QAnimationDriver
{
public:
    // install() makes this the driver that Qt's animations on this thread run by, so it has to
    // happen before the animations under test start.
    SteppedAnimationClock()
    {
        install();
        // Animations started before the driver's first step begin at its time 0.
        testing::processEvents();
    }
    ~SteppedAnimationClock() override { uninstall(); }

    // Replaces the base class's real elapsed time with the counted one, so a slow machine cannot
    // change what a test sees.
    qint64 elapsed() const override { return m_elapsed; }
    void step(qint64 ms)
    {
        // An animation starts its timer on the next turn of the event loop.
        testing::processEvents();
        // The time moves before advance(), because advance() makes the running animations read
        // elapsed(); the other way round they would lag one step.
        m_elapsed += ms;
        advance();
    }

private:
    qint64 m_elapsed = 0;
};

TEST(InsightMotionTest, ACountUpRunsToItsTargetOrJumpsThereWithReducedMotion)
{
    const auto text = [](qint64 value) { return QStringLiteral("n=%1").arg(value); };
    const auto valueOf = [](const QLabel& label) { return label.text().mid(2).toLongLong(); };
    {
        SCOPED_TRACE("moving");
        // Declared before the label so that it is destroyed after it, while the label's animation
        // may still depend on the driver.
        SteppedAnimationClock clock;
        CountUpLabel label(1000, text, false);
        label.show();
        EXPECT_EQ(label.text(), text(0)) << "it starts from 0";
        clock.step(400);
        // Eased out: past the halfway mark at half the time, not yet there.
        EXPECT_GT(valueOf(label), 500);
        EXPECT_LT(valueOf(label), 1000);
        // 400 + 400 = 800 ms is the whole run, after which the label must read the exact target
        // and no rounded neighbour.
        clock.step(400);
        EXPECT_EQ(label.text(), text(1000));
        // A new target moves on from the value reached, down as well as up.
        label.setTarget(250);
        clock.step(400);
        EXPECT_GT(valueOf(label), 250);
        EXPECT_LT(valueOf(label), 1000);
        clock.step(400);
        EXPECT_EQ(label.text(), text(250));
        clock.step(400);
        EXPECT_EQ(label.text(), text(250)) << "it stays at its end";
    }
    {
        SCOPED_TRACE("reduced motion");
        SteppedAnimationClock clock;
        std::vector<qint64> built;
        // The formatter notes each value it is asked for, then returns its text through the comma
        // operator, so built also shows values that were formatted but did not stay on screen.
        CountUpLabel label(
            1000, [&](qint64 value) { return built.push_back(value), text(value); }, true);
        EXPECT_EQ(built, std::vector<qint64>{1000}) << "the target at once, never 0 first";
        EXPECT_EQ(label.text(), text(1000));
        label.setTarget(-40);
        EXPECT_EQ(label.text(), text(-40));
        // Reduced motion means no animation object among the label's children, not one with a zero
        // duration.
        EXPECT_TRUE(label.findChildren<QAbstractAnimation*>().isEmpty());
    }
}

TEST(InsightMotionTest, ABarFillsAtOnceFirstThenMovesToANewFractionUnlessMotionIsReduced)
{
    struct Case
    {
        // Fractions outside 0 to 1 are in the table to hold the clamping: 1.7 fills the whole 200
        // and -0.2 leaves 0.
        double first, next;
        bool reduced;
        double firstWidth, nextWidth; // of a 200 wide bar
    };
    for (const Case& c : {Case{0.5, 1.0, false, 100, 200}, Case{0.25, 0.0, false, 50, 0},
                          Case{1.7, -0.2, false, 200, 0}, Case{0.5, 1.0, true, 100, 200},
                          Case{-0.2, 1.7, true, 0, 200}}) {
        SCOPED_TRACE(
            ::testing::PrintToString(std::vector<double>{c.first, c.next, double(c.reduced)}));
        SteppedAnimationClock clock;
        QWidget holder;
        auto* column = new QVBoxLayout(&holder);
        column->setContentsMargins(0, 0, 0, 0);
        auto* bar = new InsightBar(c.first, Qt::red, 6, c.reduced, &holder);
        column->addWidget(bar);
        holder.resize(200, 20);
        holder.show();
        testing::processEvents();
        ASSERT_EQ(bar->width(), 200);
        EXPECT_DOUBLE_EQ(bar->shownWidth(), c.firstWidth) << "first shown at its width, unmoved";
        bar->setFraction(c.next);
        // With reduced motion no step is taken, so the new width must be there straight after
        // setFraction().
        if (!c.reduced) {
            clock.step(250);
            // A bar can shrink as well as grow: 0.25 to 0.0 goes from 50 to 0, so the bounds are
            // sorted before the halfway width is held strictly between them. Two steps of 250 ms
            // make the full run.
            const double low = std::min(c.firstWidth, c.nextWidth);
            const double high = std::max(c.firstWidth, c.nextWidth);
            EXPECT_GT(bar->shownWidth(), low);
            EXPECT_LT(bar->shownWidth(), high);
            clock.step(250);
        }
        EXPECT_DOUBLE_EQ(bar->shownWidth(), c.nextWidth);
    }
}

// The hero's capital counts up from 0 to the stock's cost, or shows it at once.
TEST(InsightMotionTest, TheCapitalCountsUpToTheCostValue)
{
    const ProductSnapshot snapshot{3, 1, 0, 0, 0, 2'500'000, 3'000'000, 500'000, 0};
    std::unique_ptr<QWidget> still(capitalHeroCard(snapshot, kTomanFormatter, true));
    const QString end =
        still->findChild<QLabel*>(QStringLiteral("product-insights-capital"))->text();
    EXPECT_TRUE(end.startsWith(faAmount(kTomanFormatter, snapshot.costValue) + u' '));

    SteppedAnimationClock clock;
    std::unique_ptr<QWidget> moving(capitalHeroCard(snapshot, kTomanFormatter, false));
    moving->show();
    auto* capital = moving->findChild<QLabel*>(QStringLiteral("product-insights-capital"));
    ASSERT_NE(capital, nullptr);
    EXPECT_TRUE(capital->text().startsWith(faAmount(kTomanFormatter, 0) + u' '));
    // Two steps of 400 ms match the label's 800 ms run: halfway the text must still differ from
    // the end, and after the second it must equal it.
    clock.step(400);
    EXPECT_NE(capital->text(), end);
    clock.step(400);
    EXPECT_EQ(capital->text(), end);
}

} // namespace
} // namespace orvane
