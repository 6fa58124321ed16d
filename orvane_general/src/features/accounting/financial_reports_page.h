#pragma once

#include "platform/providers/providers.h"

#include <QWidget>

#include <array>
#include <functional>
#include <vector>

class QStackedWidget;
class QTabWidget;
class QVBoxLayout;

namespace orvane {

// One tab's report: a spinner while the first answer is on its way, the failure with a retry,
// or the parts `builder` makes of the loaded report. A retry keeps what is shown until the new
// answer arrives.
class ReportBody : public QWidget
{
    Q_OBJECT

public:
    static inline const QString kFailedText = QStringLiteral("گزارش بارگذاری نشد.");
    static inline const QString kRetryText = QStringLiteral("تلاش دوباره");

    ReportBody(QString key, std::function<void()> onRetry, QWidget* parent = nullptr);

    void showLoading();
    // Only when nothing is shown yet; a reload keeps what is on screen.
    void showLoadingIfEmpty();
    void showFailure(std::exception_ptr error);
    void showParts(std::vector<QWidget*> parts);

private:
    std::function<void()> m_onRetry;
    QStackedWidget* m_stack = nullptr;
    QWidget* m_loading = nullptr;
    QWidget* m_shown = nullptr;
};

// The trial balance, the income statement and the balance sheet of the server's default year,
// one per tab.
class FinancialReportsPage : public QWidget
{
    Q_OBJECT

public:
    static inline const QString kTitle = QStringLiteral("گزارش‌های مالی");
    static inline const QString kTabsKey = QStringLiteral("financial-reports-tabs");
    static inline const QString kTrialTotalsKey = QStringLiteral("trial-balance-totals");
    static inline const QString kTrialCreditKey = QStringLiteral("trial-balance-credit-total");
    static inline const QString kTrialCheckKey = QStringLiteral("trial-balance-check");
    static inline const QString kTrialRowsKey = QStringLiteral("trial-balance-rows");
    static inline const QString kIncomeNetKey = QStringLiteral("income-net");
    static inline const QString kCurrentEarningsKey = QStringLiteral("balance-current-earnings");
    static inline const QString kBalancedText = QStringLiteral("تراز است");
    static inline const QString kUnbalancedText =
        QStringLiteral("تراز نیست؛ لطفاً با پشتیبانی تماس بگیرید");

    FinancialReportsPage(ProviderContainer& container, int initialTab, QWidget* parent = nullptr);
    ~FinancialReportsPage() override;

    int currentTab() const;
    // The "tab" query value: 0 when missing or not a number.
    static int tabFromLocation(const QString& location);

private:
    // Asks for the tab's report once, when the permissions allow it.
    void follow(int tab);

    ProviderContainer& m_container;
    QTabWidget* m_tabs = nullptr;
    std::array<ReportBody*, 3> m_bodies{};
    // Nothing is asked for until the preferences have said whether the user may see the books.
    bool m_mayLoad = false;
    std::vector<Subscription> m_subscriptions;
    Subscription m_preferencesSubscription;
};

} // namespace orvane
