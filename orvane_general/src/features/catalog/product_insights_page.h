#pragma once

// "/products/insights": the stock capital, a period's figures and the cards that explain its
// sales. Both sources are watched while the page lives; a failure of either shows the error
// with a retry.

#include "dashboard/models/dashboard_period.h"
#include "dashboard/models/product_insights.h"
#include "platform/providers/providers.h"
#include "widgets/kit/detail_page.h"

#include <QCoro/QCoroTask>
#include <QWidget>

class QScrollArea;
class QVBoxLayout;

namespace orvane {

class ProductInsightsPage : public DetailPage
{
    Q_OBJECT

public:
    static inline const QString kTitle = QStringLiteral("آمار محصولات");
    static inline const QString kListKey = QStringLiteral("product-insights-list");
    static inline const QString kUnexpected = QStringLiteral(
        "خطای غیرمنتظره‌ای رخ داد. لطفاً دوباره تلاش کنید.");

    ProductInsightsPage(ProviderContainer& container, DashboardPeriod initialPeriod,
                        QWidget* parent = nullptr);

    DashboardPeriod period() const { return m_period; }
    void choosePeriod(DashboardPeriod period);
    // Reads both sources again. Only the page's own subscriptions hold them while they read, so
    // a page closed meanwhile lets them go, and the next one reads anew.
    void refresh();

private:
    void watchPeriod();
    void render() override;
    QCoro::Task<> openProduct(qint64 id);

    DashboardPeriod m_period;
    bool m_reducedMotion = false;
    Subscription m_snapshotSub;
    Subscription m_insightsSub;
    Subscription m_moneySub;
    AsyncValue<ProductSnapshot> m_snapshot;
    AsyncValue<ProductInsights> m_insights;
};

} // namespace orvane
