#pragma once

// Who sees the product insights, and the one-line summary the product list shows of them.

#include "formatting/money_format.h"
#include "platform/providers/providers.h"
#include "preferences/user_preferences_state.h"

#include <QString>

#include <optional>

namespace orvane {

// The integer in plain decimal, without grouping, in Persian digits: 1234 -> "۱۲۳۴".
QString faCount(qint64 n);

// True only with loaded preferences that grant "reports.view": unlike the other permission
// checks, loading or failed preferences hide the insights.
bool canSeeProductInsightsIn(const UserPreferencesState& state);
// The same, watched: the asking entry is rebuilt when the answer changes.
bool watchCanSeeProductInsights(Ref& ref);

// The figures of the stock snapshot the summary is made of.
struct ProductInsightsFigures
{
    qint64 goodsCount = 0;
    qint64 servicesCount = 0;
    qint64 lowStockCount = 0;
    qint64 outOfStockCount = 0;
    qint64 costValue = 0; // rials
    qint64 saleValue = 0; // rials

    friend bool operator==(const ProductInsightsFigures&, const ProductInsightsFigures&) = default;
};

struct ProductInsightsStripTexts
{
    QString products;                 // "۱۲ محصول"
    std::optional<QString> capital;   // only when the stock has a cost or sale value
    std::optional<QString> attention; // only when something is low or out of stock
};

ProductInsightsStripTexts productInsightsStripTexts(const ProductInsightsFigures& figures,
                                                    const MoneyFormatter& money);

} // namespace orvane
