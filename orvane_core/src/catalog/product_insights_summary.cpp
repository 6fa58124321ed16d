/*
 * Decides whether the insights may be seen and turns the stock figures into short Persian texts.
 * The permission check is a plain function of the preferences state, and the watched form selects
 * only its yes or no, so other preference changes do not rebuild the asker.
 */
#include "catalog/product_insights_summary.h"

#include "formatting/latin_digits.h"
#include "preferences/models/user_preferences.h"
#include "preferences/preferences_providers.h"
#include "preferences/user_preferences_controller.h"

namespace orvane {

QString faCount(qint64 n)
{
    return toPersianDigits(QString::number(n));
}

bool canSeeProductInsightsIn(const UserPreferencesState& state)
{
    // Null for the loading and error states, so the permission is looked up only in loaded
    // preferences.
    const auto* loaded = std::get_if<UserPreferencesLoaded>(&state);
    return loaded && loaded->preferences.can(permissions::kReportsView);
}

bool watchCanSeeProductInsights(Ref& ref)
{
    return ref.watch(userPreferencesControllerProvider.select(
        [](const UserPreferencesState& state) { return canSeeProductInsightsIn(state); }));
}

ProductInsightsStripTexts productInsightsStripTexts(const ProductInsightsFigures& figures,
                                                    const MoneyFormatter& money)
{
    ProductInsightsStripTexts texts;
    texts.products = faCount(figures.goodsCount + figures.servicesCount) + QStringLiteral(" محصول");
    // Either value is enough, but the text shows the cost: with cost 0 and sale value 500 the
    // capital text still appears, for an amount of 0.
    if (figures.costValue > 0 || figures.saleValue > 0)
        texts.capital = QStringLiteral("سرمایه‌ی انبار ") +
                        formatChartAmount(money, double(figures.costValue));
    if (const qint64 attention = figures.lowStockCount + figures.outOfStockCount; attention > 0)
        texts.attention = faCount(attention) + QStringLiteral(" نیازمند توجه");
    return texts;
}

} // namespace orvane
