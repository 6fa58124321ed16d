/*
 * Builds each block of the insights page as a separate widget from values passed in, so nothing
 * here takes a provider. The page makes new ones at each render and puts them in its column. Taps
 * leave through callbacks: a chip hands over its period, and a product card hands a product's id
 * to OpenProduct, whose caller looks the product up.
 */
#pragma once

// The cards of the product insights page: the stock capital, the period chips and summary, and
// the six cards that explain a period's sales.

#include "dashboard/models/dashboard_period.h"
#include "dashboard/models/product_insights.h"
#include "formatting/money_format.h"

#include <QWidget>

#include <functional>

namespace orvane {

using OpenProduct = std::function<void(qint64)>;

// "insights-period-<wire value>".
QString periodChipKey(DashboardPeriod period);

QWidget* periodChips(DashboardPeriod current, std::function<void(DashboardPeriod)> change,
                     QWidget* parent = nullptr);
QWidget* capitalHeroCard(const ProductSnapshot& snapshot, const MoneyFormatter& money,
                         bool reducedMotion, QWidget* parent = nullptr);
QWidget* periodSummaryCard(const ProductInsights& insights, const MoneyFormatter& money,
                           QWidget* parent = nullptr);
QWidget* noSalesCard(QWidget* parent = nullptr);
// The page gives this card and the next no parent, as it hands both to a ResponsiveFieldRow.
QWidget* bestSellersCard(const ProductInsights& insights, const MoneyFormatter& money,
                         OpenProduct open, bool reducedMotion, QWidget* parent = nullptr);
QWidget* mostProfitableCard(const ProductInsights& insights, const MoneyFormatter& money,
                            OpenProduct open, bool reducedMotion, QWidget* parent = nullptr);
// The page adds this card only for a count above zero, as it does idleStockCard().
QWidget* belowCostCard(const BelowCostSummary& belowCost, const MoneyFormatter& money,
                       OpenProduct open, QWidget* parent = nullptr);
QWidget* concentrationCard(const SalesConcentration& concentration, QWidget* parent = nullptr);
QWidget* idleStockCard(const IdleStock& idle, const MoneyFormatter& money, OpenProduct open,
                       QWidget* parent = nullptr);
QWidget* categoryShareCard(const std::vector<CategoryShare>& shares, const MoneyFormatter& money,
                           bool reducedMotion, QWidget* parent = nullptr);

} // namespace orvane
