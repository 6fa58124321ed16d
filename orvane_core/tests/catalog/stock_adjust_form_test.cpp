#include "catalog/product_insights_summary.h"
#include "catalog/stock_adjust_form.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace orvane {
namespace {

// One toman is ten rials, so a toman field cannot show the last digit of a rial amount: 12,345
// rials appears as 1,235.
const MoneyFormatter kToman{CurrencyUnit::toman};
const MoneyFormatter kRial{CurrencyUnit::rial};

// Amounts are in rials. An omitted figure stays empty, so a case names just the ones it depends
// on.
Product goods(std::optional<double> stock, std::optional<qint64> avgCost = std::nullopt,
              std::optional<qint64> purchasePrice = std::nullopt,
              std::optional<qint64> stockValue = std::nullopt)
{
    Product product;
    product.id = 7;
    product.type = ProductType::goods;
    product.name = QStringLiteral("برنج");
    product.unit = QStringLiteral("کیلو");
    product.trackStock = true;
    product.stockQuantity = stock;
    product.avgCost = avgCost;
    product.purchasePrice = purchasePrice;
    product.stockValue = stockValue;
    return product;
}

TEST(StockAdjustFormTest, AFirstBalanceStartsAtZeroWithAnOptionalNote)
{
    const StockAdjustForm form(goods(std::nullopt), kToman);
    EXPECT_TRUE(form.firstBalance());
    EXPECT_EQ(form.initialQuantityText(), QStringLiteral("0"));
    EXPECT_EQ(form.initialCostText(), QString());
    EXPECT_EQ(form.noteLabel(), QStringLiteral("توضیح (اختیاری)"));
    // With no stock on record the typed quantity is compared with 0, which makes 10 an increase.
    EXPECT_TRUE(form.increasing(QStringLiteral("10")));
    EXPECT_TRUE(form.validate(QStringLiteral("10"), QString()).ok());
    const StockAdjustRequest request = form.request(QStringLiteral("10"), QString(), QString());
    EXPECT_EQ(request.newQuantity, 10);
    // An empty cost field leaves the cost out of the request; it does not become a cost of 0.
    EXPECT_EQ(request.unitCost, std::nullopt);
    EXPECT_EQ(request.note, std::nullopt);

    // Stock value or an average cost alone make it valued stock.
    EXPECT_FALSE(StockAdjustForm(goods(0, std::nullopt, std::nullopt, 1), kToman).firstBalance());
    // The average cost of 1 rial is enough here, even with a stock of 0.
    EXPECT_FALSE(StockAdjustForm(goods(0, 1), kToman).firstBalance());
}

TEST(StockAdjustFormTest, ChecksTheQuantityAndTheReason)
{
    const StockAdjustForm form(goods(4, 500'000), kToman);
    EXPECT_EQ(form.noteLabel(), QStringLiteral("دلیل تعدیل"));
    struct Case
    {
        QString quantity, note;
        // Empty where that field should pass. No case expects both errors, so each error is seen
        // to arise by itself.
        std::optional<QString> quantityError, noteError;
    };
    // 4.00001 differs from the stock of 4 by too little to count as a change. A lone decimal point
    // holds no number and is treated like empty text, and a note of blanks is no reason. The
    // Persian digits and decimal sign read as 12.5, and going down to 3 is as valid as going up.
    const std::vector<Case> cases{
        {QStringLiteral("4"), QStringLiteral("شمارش"), StockAdjustForm::kQuantityUnchanged, {}},
        {QStringLiteral("4.00001"),
         QStringLiteral("شمارش"),
         StockAdjustForm::kQuantityUnchanged,
         {}},
        {QString(), QStringLiteral("شمارش"), StockAdjustForm::kQuantityMissing, {}},
        {QStringLiteral("."), QStringLiteral("شمارش"), StockAdjustForm::kQuantityMissing, {}},
        {QStringLiteral("5"), QStringLiteral("   "), {}, StockAdjustForm::kNoteMissing},
        {QStringLiteral("۱۲٫۵"), QStringLiteral("شمارش"), {}, {}},
        {QStringLiteral("3"), QStringLiteral("شمارش"), {}, {}},
    };
    for (const Case& c : cases) {
        const StockAdjustErrors errors = form.validate(c.quantity, c.note);
        EXPECT_EQ(errors.quantity, c.quantityError) << c.quantity.toStdString();
        EXPECT_EQ(errors.note, c.noteError) << c.quantity.toStdString();
    }
    // The request reads the quantity in the same way as the validation and trims the note.
    const StockAdjustRequest request =
        form.request(QStringLiteral("۱۲٫۵"), QString(), QStringLiteral("  شمارش انبار  "));
    EXPECT_EQ(request.newQuantity, 12.5);
    EXPECT_EQ(request.note, QStringLiteral("شمارش انبار"));
}

TEST(StockAdjustFormTest, SendsACostOnlyWhileIncreasing)
{
    struct Case
    {
        const char* what;
        Product product;
        MoneyFormatter money;
        QString prefilled;
        QString quantity, cost;
        // The cost expected in the request, in rials whatever unit the field shows; empty when
        // none is sent.
        std::optional<qint64> sent;
    };
    // Text equal to the prefilled one stands for the stored amount. 4 rials is 0.4 toman and shows
    // as 0, yet leaving it alone sends 4; 12,345 rials shows as 1,235 and sends 12,345, not
    // 12,350. An edited text is converted instead: 1,236 toman sends 12,360. The stock is 2 in
    // these cases, so 5 is an increase and 1 is not.
    const std::vector<Case> cases{
        {"untouched average of 4 rials is not sent as 0 toman", goods(2, 4), kToman,
         QStringLiteral("0"), QStringLiteral("5"), QStringLiteral("0"), 4},
        {"untouched average is the stored rials, not its rounded toman", goods(2, 12'345), kToman,
         QStringLiteral("1,235"), QStringLiteral("5"), QStringLiteral("1,235"), 12'345},
        {"an edited cost is read in the display unit", goods(2, 12'345), kToman,
         QStringLiteral("1,235"), QStringLiteral("5"), QStringLiteral("1,236"), 12'360},
        {"Persian digits and separators", goods(2, 12'345), kToman, QStringLiteral("1,235"),
         QStringLiteral("5"), QStringLiteral("۲٬۰۰۰"), 20'000},
        {"a cleared cost is none", goods(2, 12'345), kToman, QStringLiteral("1,235"),
         QStringLiteral("5"), QStringLiteral("  "), std::nullopt},
        {"the purchase price fills in without an average", goods(2, std::nullopt, 90'000), kRial,
         QStringLiteral("90,000"), QStringLiteral("5"), QStringLiteral("90,000"), 90'000},
        {"an average below 1 rial falls back to the purchase price", goods(2, 0, 90'000), kRial,
         QStringLiteral("90,000"), QStringLiteral("5"), QStringLiteral("90,000"), 90'000},
        {"decreasing sends no cost", goods(2, 12'345), kToman, QStringLiteral("1,235"),
         QStringLiteral("1"), QStringLiteral("1,235"), std::nullopt},
        {"an unreadable quantity is no increase", goods(2, 12'345), kToman, QStringLiteral("1,235"),
         QStringLiteral("x"), QStringLiteral("1,235"), std::nullopt},
    };
    for (const Case& c : cases) {
        const StockAdjustForm form(c.product, c.money);
        EXPECT_EQ(form.initialCostText(), c.prefilled) << c.what;
        EXPECT_EQ(form.unitCost(c.quantity, c.cost), c.sent) << c.what;
    }
}

TEST(ProductInsightsSummaryTest, CountsInPersianDigits)
{
    // The digits are not grouped, and a minus sign stays in front of them.
    EXPECT_EQ(faCount(0), QStringLiteral("۰"));
    EXPECT_EQ(faCount(1234), QStringLiteral("۱۲۳۴"));
    EXPECT_EQ(faCount(-56), QStringLiteral("-۵۶"));
}

TEST(ProductInsightsSummaryTest, StripTextsLeaveOutWhatIsZero)
{
    // Figures that are not set count as zero, so the capital and attention texts are absent at
    // first. The product text adds goods and services: 10 + 2 = 12.
    ProductInsightsFigures figures;
    figures.goodsCount = 10;
    figures.servicesCount = 2;
    ProductInsightsStripTexts texts = productInsightsStripTexts(figures, kToman);
    EXPECT_EQ(texts.products, QStringLiteral("۱۲ محصول"));
    EXPECT_EQ(texts.capital, std::nullopt);
    EXPECT_EQ(texts.attention, std::nullopt);

    figures.saleValue = 1; // a sale value alone shows the capital, at its cost value
    // Low stock and out of stock are added up, so 3 and 1 give the 4 in the attention text.
    figures.lowStockCount = 3;
    figures.outOfStockCount = 1;
    texts = productInsightsStripTexts(figures, kToman);
    EXPECT_EQ(texts.capital,
              QStringLiteral("سرمایه‌ی انبار ") + formatChartAmount(kToman, 0));
    EXPECT_EQ(texts.attention, QStringLiteral("۴ نیازمند توجه"));

    // 12,345,675 rials is 1,234,567.5 toman, which is rounded up to 1,234,568 in the text.
    figures.costValue = 12'345'675;
    texts = productInsightsStripTexts(figures, kToman);
    EXPECT_EQ(texts.capital,
              QStringLiteral("سرمایه‌ی انبار ۱٬۲۳۴٬۵۶۸ تومان"));
}

TEST(ProductInsightsSummaryTest, OnlyLoadedPreferencesWithReportsViewSeeInsights)
{
    // Another permission does not open the insights, and neither does a state without loaded
    // preferences: while loading or after a failure the answer is no.
    UserPreferences granted;
    granted.permissions = {permissions::kReportsView};
    UserPreferences refused;
    refused.permissions = {permissions::kCatalogManage};
    EXPECT_TRUE(canSeeProductInsightsIn(UserPreferencesLoaded{granted}));
    EXPECT_FALSE(canSeeProductInsightsIn(UserPreferencesLoaded{refused}));
    EXPECT_FALSE(canSeeProductInsightsIn(UserPreferencesLoading{}));
    EXPECT_FALSE(canSeeProductInsightsIn(UserPreferencesFailed{QStringLiteral("x")}));
}

} // namespace
} // namespace orvane
