#include "features/catalog/product_insights_page.h"

#include "accessibility/accessibility_providers.h"
#include "catalog/catalog_providers.h"
#include "dashboard/dashboard_exception.h"
#include "dashboard/dashboard_providers.h"
#include "features/catalog/insight_blocks.h"
#include "features/catalog/product_insight_cards.h"
#include "formatting/formatting_providers.h"
#include "nav/routes.h"
#include "platform/async/guarded.h"
#include "platform/router/router.h"
#include "platform/ui/detached.h"
#include "platform/ui/snack_bar_host.h"
#include "widgets/error_state_view.h"
#include "widgets/orvane_sub_page_app_bar.h"
#include "widgets/responsive_layout.h"
#include "widgets/router_entry.h"
#include "widgets/theme_application.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QVBoxLayout>

namespace orvane {

namespace {

QString failureText(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const DashboardException& failure) {
        return failure.message();
    } catch (...) {
        return ProductInsightsPage::kUnexpected;
    }
}

} // namespace

ProductInsightsPage::ProductInsightsPage(ProviderContainer& container,
                                         DashboardPeriod initialPeriod, QWidget* parent)
    : QWidget(parent), m_container(container), m_period(initialPeriod),
      m_reducedMotion(container.read(reducedMotionProvider))
{
    setObjectName(QStringLiteral("product-insights-page"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    m_column->addWidget(
        new OrvaneSubPageAppBar(kTitle, m_container.read(routerProvider).get(), this));
    auto* reload = new QShortcut(QKeySequence::Refresh, this);
    connect(reload, &QShortcut::activated, this, [this] { refresh(); });

    m_snapshotSub = m_container.listen(
        productSnapshotProvider, [this](const auto&, const AsyncValue<ProductSnapshot>& next) {
            m_snapshot = next;
            render();
        });
    m_snapshot = m_container.read(productSnapshotProvider);
    watchPeriod();
    render();
}

void ProductInsightsPage::watchPeriod()
{
    // Only the chosen period is watched: the one left behind is dropped and read anew later.
    m_insightsSub =
        m_container.listen(productInsightsProvider(m_period),
                           [this](const auto&, const AsyncValue<ProductInsights>& next) {
                               m_insights = next;
                               render();
                           });
    m_insights = m_container.read(productInsightsProvider(m_period));
}

void ProductInsightsPage::choosePeriod(DashboardPeriod period)
{
    if (period == m_period)
        return;
    m_period = period;
    watchPeriod();
    render();
}

void ProductInsightsPage::refresh()
{
    // Not the container's refresh: it would hold both entries until they answer, past the
    // page's end, and a page opened meanwhile would show this one's late answer.
    m_container.invalidate(productSnapshotProvider);
    m_container.invalidate(productInsightsProvider(m_period));
}

void ProductInsightsPage::render()
{
    if (m_body) {
        if (auto* scroll = qobject_cast<QScrollArea*>(m_body))
            m_scroll = scroll->verticalScrollBar()->value();
        m_column->removeWidget(m_body);
        m_body->hide();
        m_body->deleteLater();
        m_body = nullptr;
    }
    const std::exception_ptr failure = m_snapshot.hasError()   ? m_snapshot.error()
                                       : m_insights.hasError() ? m_insights.error()
                                                               : nullptr;
    if (failure) {
        auto* error = new ErrorStateView(failureText(failure), [this] { refresh(); });
        m_body = error;
        m_column->addWidget(error, 1);
        return;
    }

    const MoneyFormatter money = m_container.read(moneyFormatterProvider);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(kListKey);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setSpacing(16);

    if (const ProductSnapshot* snapshot = m_snapshot.valueOrNull())
        column->addWidget(capitalHeroCard(*snapshot, money, m_reducedMotion, content));
    else
        column->addWidget(insightSkeleton(200, content));
    column->addWidget(periodChips(
        m_period,
        [this](DashboardPeriod period) {
            // Out of the chip's own click: the chips are rebuilt.
            postLater(this, [this, period] { choosePeriod(period); });
        },
        content));

    const ProductInsights* insights = m_insights.valueOrNull();
    if (!insights || (m_insights.isLoading() && !m_insights.hasValue())) {
        column->addWidget(insightSkeleton(140, content));
        column->addWidget(insightSkeleton(140, content));
    } else {
        const auto open = [this](qint64 id) { runDetached(openProduct(id)); };
        column->addWidget(periodSummaryCard(*insights, money, content));
        if (insights->soldProductsCount > 0) {
            auto* pair = new ResponsiveFieldRow(
                {bestSellersCard(*insights, money, open, m_reducedMotion),
                 mostProfitableCard(*insights, money, open, m_reducedMotion)},
                720, content);
            column->addWidget(pair);
            if (insights->belowCost.count > 0)
                column->addWidget(belowCostCard(insights->belowCost, money, open, content));
            if (insights->concentration.productsCount > 2)
                column->addWidget(concentrationCard(insights->concentration, content));
        } else {
            column->addWidget(noSalesCard(content));
        }
        if (insights->idleStock.count > 0)
            column->addWidget(idleStockCard(insights->idleStock, money, open, content));
        if (!insights->byCategory.empty())
            column->addWidget(
                categoryShareCard(insights->byCategory, money, m_reducedMotion, content));
    }
    column->addStretch(1);
    scroll->setWidget(content);
    ResponsiveScrollPadding::install(scroll, 960, QMargins(16, 16, 16, 24));
    m_body = scroll;
    m_column->addWidget(scroll, 1);
    const int keep = m_scroll;
    postLater(scroll, [scroll, keep] { scroll->verticalScrollBar()->setValue(keep); });
}

QCoro::Task<> ProductInsightsPage::openProduct(qint64 id)
{
    const QPointer<SnackBarHost> snacks = SnackBarHost::of(this);
    try {
        const ProductOpener read = m_container.read(productOpenerProvider);
        const std::optional<Product> product = co_await guarded(this, read(id));
        if (product) {
            runDetached(m_container.read(routerProvider)
                            ->push(routes::withId(routes::kProductEdit, product->id),
                                   QVariant::fromValue(*product)));
            co_return;
        }
    } catch (...) {
    }
    if (snacks)
        snacks->show(SnackBar{kUnexpected});
}

} // namespace orvane
