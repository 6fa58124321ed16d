/*
 * Declares the dashboard's cards as SoftCard subclasses that are built completely in their
 * constructors and declare no way to take new data later, so a changed value means a new card. The
 * static keys are set as object names on the cards and their parts, which lets a widget be found
 * without holding a pointer to it.
 */
#pragma once

// The five data cards of the home dashboard. Each draws one value it is given; the sections
// decide which card (or the skeleton or the error card) shows.

#include "dashboard/models/dashboard_models.h"
#include "formatting/money_format.h"
#include "widgets/soft_card.h"

#include <QString>

#include <functional>

namespace orvane {

// Where a card's taps lead: `push` opens a page above home, `go` replaces the location.
struct HomeNavigation
{
    // Either function may be empty; the cards test it before calling, and a tap then does nothing.
    std::function<void(const QString&)> push;
    std::function<void(const QString&)> go;
};

// Draws the sales total and its change above an area chart, or a hint when the trend is empty.
class SalesTrendCard : public SoftCard
{
    Q_OBJECT

public:
    static inline const QString kKey = QStringLiteral("home-sales-trend-card");
    static inline const QString kEmptyKey = QStringLiteral("home-sales-trend-empty");
    static inline const QString kTotalKey = QStringLiteral("home-sales-trend-total");
    // Exists only when the change could be formatted, so a lookup by this key may find nothing.
    static inline const QString kChangeKey = QStringLiteral("home-sales-trend-change");
    SalesTrendCard(const SalesTrend& trend, MoneyFormatter formatter, QWidget* parent = nullptr);
    // What assistive technology reads for the chart; empty for the empty card.
    QString summary() const { return m_summary; }

private:
    // Written only by the constructor.
    QString m_summary;
};

// Compares sales with purchases month by month as paired bars under a shared legend.
class SalesVsPurchasesCard : public SoftCard
{
    Q_OBJECT

public:
    static inline const QString kKey = QStringLiteral("home-sales-vs-purchases-card");
    static inline const QString kEmptyKey = QStringLiteral("home-sales-vs-purchases-empty");
    static inline const QString kLegendKey = QStringLiteral("home-sales-vs-purchases-legend");
    SalesVsPurchasesCard(const std::vector<SalesPurchasesMonth>& months, MoneyFormatter formatter,
                         QWidget* parent = nullptr);
    // Totals of both series in words; empty when there was nothing to compare.
    QString summary() const { return m_summary; }

private:
    QString m_summary;
};

// Sets what customers owe against what is owed to suppliers, with overdue amounts and the listed
// debtors.
class ReceivablesPayablesCard : public SoftCard
{
    Q_OBJECT

public:
    static inline const QString kKey = QStringLiteral("home-receivables-payables-card");
    static inline const QString kEmptyKey = QStringLiteral("home-receivables-payables-empty");
    static inline const QString kReceivablesKey = QStringLiteral("home-receivables-total");
    static inline const QString kPayablesKey = QStringLiteral("home-payables-total");
    static inline const QString kProportionKey = QStringLiteral("home-receivables-proportion-bar");
    static inline const QString kOverdueKey = QStringLiteral("home-receivables-overdue");
    static inline const QString kPayablesOverdueKey = QStringLiteral("home-payables-overdue");
    static inline const QString kAgingKey = QStringLiteral("home-overdue-aging");
    // Object name of a debtor's row, built from the party id.
    static QString debtorKey(const QString& partyId);
    ReceivablesPayablesCard(const ReceivablesPayablesSummary& summary, MoneyFormatter formatter,
                            HomeNavigation navigation, QWidget* parent = nullptr);
};

// Its head shows summary.count, while only the entries in summary.items get rows.
class LowStockCard : public SoftCard
{
    Q_OBJECT

public:
    static inline const QString kKey = QStringLiteral("home-low-stock-card");
    static inline const QString kCountKey = QStringLiteral("home-low-stock-count");
    LowStockCard(const LowStockSummary& summary, HomeNavigation navigation,
                 QWidget* parent = nullptr);
};

// Draws its head even for an empty list, so the caller decides whether the card is worth showing.
class AtRiskCustomersCard : public SoftCard
{
    Q_OBJECT

public:
    static inline const QString kKey = QStringLiteral("home-at-risk-card");
    static inline const QString kCountKey = QStringLiteral("home-at-risk-count");
    // Object name of a customer's row; static, so it can be worked out without a card.
    static QString customerKey(qint64 partyId);
    AtRiskCustomersCard(const AtRiskCustomers& customers, HomeNavigation navigation,
                        QWidget* parent = nullptr);
};

} // namespace orvane
