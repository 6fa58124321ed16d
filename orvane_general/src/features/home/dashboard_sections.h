#pragma once

// The sections of the home dashboard: each watches its entry and shows its card, the skeleton,
// the error card or nothing; and the period chips above the sales trend.

#include "features/home/dashboard_cards.h"
#include "platform/providers/providers.h"

#include <QWidget>

#include <functional>
#include <optional>

class QVBoxLayout;

namespace orvane {

// Shows one widget at a time and hides itself with none. Rebuilds on a theme change.
class HomeSection : public QWidget
{
    Q_OBJECT

public:
    // Builds the content for the current values, as build() does.
    using Build = std::function<QWidget*(HomeSection& section)>;

    explicit HomeSection(ProviderContainer& container, QWidget* parent = nullptr);
    // A section keyed `key` that `build` draws, now and whenever `entry` changes.
    template<typename Entry>
    HomeSection(ProviderContainer& container, const QString& key, const Entry& entry, Build build,
                QWidget* parent = nullptr)
        : HomeSection(container, parent)
    {
        m_build = std::move(build);
        setObjectName(key);
        renderOn(entry);
        render();
    }
    // What the section shows now, or none.
    QWidget* content() const { return m_content; }
    // Whether the section still waits for the answer its content is made from.
    bool waiting() const { return m_waiting; }
    void setWaiting(bool waiting) { m_waiting = waiting; }

signals:
    void rendered();

protected:
    // Builds the content for the current values; none hides the section. It says whether the
    // values are still on their way with setWaiting.
    virtual QWidget* build() { return m_build(*this); }
    void render();
    HomeNavigation navigation() const;
    // Renders again whenever `entry` changes.
    template<typename Entry> void renderOn(const Entry& entry)
    {
        m_follows.push_back(
            m_container.listen(entry, [this](const auto&, const auto&) { render(); }));
    }
    // Renders now, and again whenever `entry` or the business's money unit changes.
    template<typename Entry> void renderOnWithMoney(const Entry& entry);

    ProviderContainer& m_container;

private:
    Build m_build;
    QVBoxLayout* m_layout;
    QWidget* m_content = nullptr;
    std::vector<Subscription> m_follows;
    bool m_rendering = false;
    bool m_renderAgain = false;
    bool m_waiting = false;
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
};

class SalesVsPurchasesSection : public HomeSection
{
    Q_OBJECT

public:
    explicit SalesVsPurchasesSection(ProviderContainer& container, QWidget* parent = nullptr);

protected:
    QWidget* build() override;
};

class ReceivablesPayablesSection : public HomeSection
{
    Q_OBJECT

public:
    explicit ReceivablesPayablesSection(ProviderContainer& container, QWidget* parent = nullptr);

protected:
    QWidget* build() override;
};

// Keeps the last value while a reload runs or after it failed; nothing before the first one.
class LowStockSection : public HomeSection
{
    Q_OBJECT

public:
    explicit LowStockSection(ProviderContainer& container, QWidget* parent = nullptr);

protected:
    QWidget* build() override;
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
