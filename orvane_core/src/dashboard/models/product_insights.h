#pragma once

#include "platform/http/json_fwd.h"

#include <QString>

#include <optional>
#include <vector>

namespace orvane {

// The catalog's snapshot and a period's product insights, read with the dashboard's rules (see
// dashboard_models.h). Every whole field is a tolerant number (a missing key reads 0) unless
// its comment says otherwise. Money is whole rials.

struct ProductSnapshot
{
    qint64 goodsCount = 0;
    qint64 serviceCount = 0;
    qint64 untrackedGoodsCount = 0;
    qint64 lowStockCount = 0;
    qint64 outOfStockCount = 0;
    // From the required `capital` object.
    qint64 costValue = 0;
    qint64 saleValue = 0;
    qint64 potentialProfit = 0;
    qint64 uncostedCount = 0;

    static ProductSnapshot fromJson(const Json& json);
    friend bool operator==(const ProductSnapshot&, const ProductSnapshot&) = default;
};

struct ProductRankItem
{
    qint64 productId = 0;
    QString name; // required
    QString unit; // required
    double quantity = 0;
    qint64 revenue = 0;
    std::optional<qint64> profit;        // a number or nothing
    std::optional<double> marginPercent; // a number or nothing
    bool costEstimated = false;          // null or missing: false

    static ProductRankItem fromJson(const Json& json);
    // Only because the container compares values.
    friend bool operator==(const ProductRankItem&, const ProductRankItem&) = default;
};

struct BelowCostSummary
{
    qint64 count = 0;
    std::vector<ProductRankItem> items;

    static BelowCostSummary fromJson(const Json& json);
    friend bool operator==(const BelowCostSummary&, const BelowCostSummary&) = default;
};

struct ConcentrationClass
{
    qint64 count = 0;
    double revenuePercent = 0;

    static ConcentrationClass fromJson(const Json& json);
    friend bool operator==(const ConcentrationClass&, const ConcentrationClass&) = default;
};

// ABC classes of the period's sales, each a required object under `classes`.
struct SalesConcentration
{
    qint64 productsCount = 0;
    ConcentrationClass a;
    ConcentrationClass b;
    ConcentrationClass c;

    static SalesConcentration fromJson(const Json& json);
    friend bool operator==(const SalesConcentration&, const SalesConcentration&) = default;
};

struct IdleStockItem
{
    qint64 productId = 0;
    QString name;
    QString unit;
    double quantity = 0;
    qint64 value = 0;
    qint64 idleDays = 0;

    static IdleStockItem fromJson(const Json& json);
    friend bool operator==(const IdleStockItem&, const IdleStockItem&) = default;
};

struct IdleStock
{
    qint64 days = 0;
    qint64 count = 0;
    qint64 value = 0;
    std::vector<IdleStockItem> items;

    static IdleStock fromJson(const Json& json);
    friend bool operator==(const IdleStock&, const IdleStock&) = default;
};

struct CategoryShare
{
    std::optional<QString> name;
    qint64 sales = 0;
    qint64 capital = 0;

    static CategoryShare fromJson(const Json& json);
    friend bool operator==(const CategoryShare&, const CategoryShare&) = default;
};

// The payload must name its period as a text and carry the objects `totals`, `below_cost`,
// `concentration` and `idle_stock`; the period is not kept.
struct ProductInsights
{
    qint64 revenue = 0;
    qint64 profit = 0;
    qint64 soldProductsCount = 0;
    std::vector<ProductRankItem> bestByAmount;
    std::vector<ProductRankItem> bestByQuantity;
    std::vector<ProductRankItem> mostProfitable;
    BelowCostSummary belowCost;
    SalesConcentration concentration;
    IdleStock idleStock;
    std::vector<CategoryShare> byCategory;
    qint64 withoutCostCount = 0;

    static ProductInsights fromJson(const Json& json);
    friend bool operator==(const ProductInsights&, const ProductInsights&) = default;
};

} // namespace orvane
