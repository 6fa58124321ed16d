#pragma once

// The sections of the home dashboard: each watches its entry and shows its card, the skeleton,
// the error card or nothing; and the period chips above the sales trend.

#include "features/home/dashboard_cards.h"
#include "platform/providers/providers.h"

#include <QWidget>

#include <optional>

class QVBoxLayout;

namespace orvane {

// Shows one widget at a time and hides itself with none. Rebuilds on a theme change.
class HomeSection : public QWidget
{
    Q_OBJECT

public:
    explicit HomeSection(ProviderContainer& container, QWidget* parent = nullptr);
    // What the section shows now, or none.
    QWidget* content() const { return m_content; }

protected:
    void changeEvent(QEvent* event) override;
    // Builds the content for the current values; none hides the section.
    virtual QWidget* build() = 0;
    void render();
    HomeNavigation navigation() const;

    ProviderContainer& m_container;

private:
    QVBoxLayout* m_layout;
    QWidget* m_content = nullptr;
    bool m_rendering = false;
    bool m_renderAgain = false;
};

// Four chips, one per period; the chosen one is checked. Read out as one group.
class PeriodSelector : public QWidget
{
    Q_OBJECT

public:
    static QString chipKey(DashboardPeriod period);
    explicit PeriodSelector(ProviderContainer& container, QWidget* parent = nullptr);

private:
    void showPeriod(DashboardPeriod period);

    ProviderContainer& m_container;
    Subscription m_subscription;
};

class SalesTrendSection : public HomeSection
{
    Q_OBJECT

public:
    explicit SalesTrendSection(ProviderContainer& container, QWidget* parent = nullptr);

protected:
    QWidget* build() override;

private:
    std::vector<Subscription> m_subscriptions;
};

class SalesVsPurchasesSection : public HomeSection
{
    Q_OBJECT

public:
    explicit SalesVsPurchasesSection(ProviderContainer& container, QWidget* parent = nullptr);

protected:
    QWidget* build() override;

private:
    std::vector<Subscription> m_subscriptions;
};

class ReceivablesPayablesSection : public HomeSection
{
    Q_OBJECT

public:
    explicit ReceivablesPayablesSection(ProviderContainer& container, QWidget* parent = nullptr);

protected:
    QWidget* build() override;

private:
    std::vector<Subscription> m_subscriptions;
};

// Keeps the last value while a reload runs or after it failed; nothing before the first one.
class LowStockSection : public HomeSection
{
    Q_OBJECT

public:
    explicit LowStockSection(ProviderContainer& container, QWidget* parent = nullptr);

protected:
    QWidget* build() override;

private:
    Subscription m_subscription;
};

// Watches the customers only for a user whose loaded preferences grant "reports.view", so the
// list is never asked for otherwise.
class AtRiskCustomersSection : public HomeSection
{
    Q_OBJECT

public:
    explicit AtRiskCustomersSection(ProviderContainer& container, QWidget* parent = nullptr);

protected:
    QWidget* build() override;

private:
    void follow();

    Subscription m_preferences;
    Subscription m_customers;
};

} // namespace orvane
