#pragma once

// The page a signed-in user with an active business lands on: the business with its switch,
// the cards other areas place here, the shortcut tiles on narrow windows and the dashboard.

#include "auth/auth_state.h"
#include "features/home/dashboard_sections.h"
#include "platform/providers/providers.h"
#include "platform/time/clock.h"
#include "treasury/cheque_list_controller.h"

#include <QWidget>

#include <chrono>
#include <vector>

class QBoxLayout;
class QLabel;
class QPushButton;

namespace orvane {

// The treasury total with its cash and bank parts; the skeleton or the error card meanwhile.
HomeSection* treasuryBalanceSummaryCard(ProviderContainer& container, QWidget* parent = nullptr);
inline const QString kTreasuryBalanceSummaryKey =
    QStringLiteral("home-treasury-balance-summary-card");
inline const QString kTreasuryBalanceSectionKey = QStringLiteral("home-treasury-balance-section");

// The first three invoices of the sales list as it is filtered now.
HomeSection* recentInvoicesCard(ProviderContainer& container, QWidget* parent = nullptr);
inline const QString kRecentInvoicesKey = QStringLiteral("home-recent-invoices-card");

// How many cheques fall due within three days; nothing while loading, after a failure or for
// none. The list is today's: at local midnight the banner follows the next day's.
class ChequeDueSoonBanner : public HomeSection
{
    Q_OBJECT

public:
    static inline const QString kKey = QStringLiteral("home-cheques-due-soon-banner");
    explicit ChequeDueSoonBanner(ProviderContainer& container, QWidget* parent = nullptr);
    const ChequeListQuery& query() const { return m_query; }

protected:
    QWidget* build() override;

private:
    void follow();

    ChequeListQuery m_query;
    Subscription m_subscription;
    TimerHandle m_midnight;
};

// One column below 600 wide, otherwise two columns above the full-width cards. The cards come
// on screen together: none is painted until every one has its first answer, or kHoldLimit has
// passed; later reloads show as they come.
class DashboardGrid : public QWidget
{
    Q_OBJECT

public:
    static inline const QString kSingleColumnKey = QStringLiteral("home-grid-single-column");
    static inline const QString kTwoColumnsKey = QStringLiteral("home-grid-two-columns");
    static constexpr std::chrono::milliseconds kHoldLimit{1000};
    explicit DashboardGrid(ProviderContainer& container, QWidget* parent = nullptr);
    void setCompact(bool compact);
    bool isCompact() const { return m_compact; }

private:
    void arrange();
    // Holds the painting while a card still waits for its first answer; lets it go after.
    void holdOrShow();
    void release();

    bool m_compact = false;
    bool m_arranged = false;
    QWidget* m_treasury;
    QWidget* m_salesTrend;
    QWidget* m_receivables;
    QWidget* m_salesVsPurchases;
    QWidget* m_cheques;
    QWidget* m_lowStock;
    QWidget* m_atRisk;
    QWidget* m_recent;
    QBoxLayout* m_layout;
    QWidget* m_row = nullptr;
    std::vector<HomeSection*> m_sections;
    bool m_holding = false;
    bool m_released = false;
    TimerHandle m_holdLimit;
};

class HomePage : public QWidget
{
    Q_OBJECT

public:
    static inline const QString kPartiesShortcutKey = QStringLiteral("home-parties-shortcut");
    static inline const QString kRadarShortcutKey = QStringLiteral("home-radar-shortcut");
    static inline const QString kSwitchBusinessKey = QStringLiteral("home-switch-business");
    static inline const QString kBusinessNameKey = QStringLiteral("home-business-name");
    static constexpr int kMaxWidth = 1200;

    explicit HomePage(ProviderContainer& container, QWidget* parent = nullptr);

    DashboardGrid* grid() const { return m_grid; }
    QString businessName() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void showSession(const AuthState& session);
    void paintHeading();
    void showPermissions();
    void arrange();
    void push(const QString& location);

    ProviderContainer& m_container;
    std::vector<Subscription> m_subscriptions;
    QLabel* m_storefront = nullptr;
    QLabel* m_name = nullptr;
    QPushButton* m_partiesButton = nullptr;
    QWidget* m_partiesTile = nullptr;
    QWidget* m_radarTile = nullptr;
    DashboardGrid* m_grid = nullptr;
    bool m_radarAllowed = true;
};

} // namespace orvane
