// The insight cards built from small figures: which parts show and what they read.

#include "features/catalog/product_insight_cards.h"

#include <gtest/gtest.h>

#include <QLabel>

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
        ProductSnapshot snapshot;
        bool capital;
        QString percent; // "<none>" when no percentage line
        bool outChip, lowChip, uncosted;
    };
    const MoneyFormatter rials(CurrencyUnit::rial);
    const std::vector<Case> cases{
        {"a gain", {3, 1, 0, 2, 1, 1000, 1200, 200, 0}, true, QStringLiteral("+۲۰٪"), true, true,
         false},
        // A loss reads with its own sign only.
        {"a loss", {3, 1, 0, 0, 0, 1000, 750, -250, 2}, true, QStringLiteral("-۲۵٪"), false, false,
         true},
        {"a sale value without cost", {1, 0, 0, 0, 0, 0, 500, 500, 1}, true, QStringLiteral("<none>"),
         false, false, true},
        {"no stock", {0, 0, 0, 0, 0, 0, 0, 0, 0}, false, QStringLiteral("<none>"), false, false, false},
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

TEST(ProductInsightCardsTest, ThePeriodNoteFollowsTheSoldAndUncostedCounts)
{
    struct Case
    {
        qint64 sold, withoutCost;
        QString note;
    };
    for (const Case& c :
         {Case{0, 4, QStringLiteral("<none>")}, Case{3, 0, QStringLiteral("۳ محصول فروخته شده")},
          Case{3, 2, QStringLiteral("۳ محصول فروخته شده · سود ۲ کالا (بدون قیمت خرید) حساب نشده")}}) {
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
    IdleStock idle{30, 2, 1000, {{7, QStringLiteral("الف"), QStringLiteral("عدد"), 2, 500, 40}}};
    std::unique_ptr<QWidget> card(idleStockCard(idle, kTomanFormatter, {}));
    EXPECT_EQ(textOf(card.get(), QStringLiteral("product-insights-idle-rest")),
              QStringLiteral("و ۱ کالای دیگر"));
    EXPECT_NE(card->findChild<QWidget*>(QStringLiteral("idle-7")), nullptr);
    idle.count = 1;
    card.reset(idleStockCard(idle, kTomanFormatter, {}));
    EXPECT_EQ(card->findChild<QWidget*>(QStringLiteral("product-insights-idle-rest")), nullptr);
}

TEST(ProductInsightCardsTest, CategorySharesLeaveOutZerosAndNameTheNameless)
{
    const std::vector<CategoryShare> shares{{QStringLiteral("لبنیات"), 300, 0},
                                            {std::nullopt, 100, 50},
                                            {QStringLiteral("نان"), 0, 10}};
    std::unique_ptr<QWidget> card(categoryShareCard(shares, kTomanFormatter, true));
    QStringList shown;
    for (QWidget* line : card->findChildren<QWidget*>(QStringLiteral("category-share")))
        shown << line->accessibleName();
    EXPECT_EQ(shown, (QStringList{QStringLiteral("لبنیات، ۷۵٪"), QStringLiteral("بدون دسته، ۲۵٪")}));
}

} // namespace
} // namespace orvane
