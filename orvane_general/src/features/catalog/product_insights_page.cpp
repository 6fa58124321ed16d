/*
 * Shows two sources together: the stock snapshot, which no period changes, and the insights of the
 * chosen period. Their listeners store the newest state in m_snapshot or m_insights and call
 * render(), which builds the page again from these members and m_period rather than patching
 * single widgets. choosePeriod() moves the insights subscription to another entry, while refresh()
 * only invalidates and leaves the redraw to the listeners. openProduct() is a coroutine that
 * fetches a product before it goes on to the edit page.
 */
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

ProductInsightsPage::ProductInsightsPage(ProviderContainer& container,
                                         DashboardPeriod initialPeriod, QWidget* parent)
    : DetailPage(container, kTitle, parent), m_period(initialPeriod),
      m_reducedMotion(container.read(reducedMotionProvider))
{
    setObjectName(QStringLiteral("product-insights-page"));
    setReload([this] { refresh(); });

    // Subscribed first and read right after, so that the subscription already holds the entry when
    // it is read and the member has a state before the closing render().
    m_snapshotSub = m_container.listen(
        productSnapshotProvider, [this](const auto&, const AsyncValue<ProductSnapshot>& next) {
            m_snapshot = next;
            render();
        });
    m_snapshot = m_container.read(productSnapshotProvider);
    // The business's unit may answer after the figures: they are written again in it.
    m_moneySub = m_container.listen(moneyFormatterProvider,
                                    [this](const auto&, const MoneyFormatter&) { render(); });
    watchPeriod();
    render();
}

// Expects m_period to be set already, since the period is part of the entry's key. The state is
// read at once over the old one, so the next render() cannot put the former period's figures under
// the new chip.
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
    // A tap on the chip already chosen ends here: it neither subscribes anew nor rebuilds the
    // page.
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
    // A failed snapshot is reported before failed insights, and either one replaces the whole
    // page, even when the other source has figures to show.
    const std::exception_ptr failure = m_snapshot.hasError()   ? m_snapshot.error()
                                       : m_insights.hasError() ? m_insights.error()
                                                               : nullptr;
    if (failure) {
        showError(failureMessage<DashboardException>(failure, kUnexpected), [this] { refresh(); });
        return;
    }

    const MoneyFormatter money = m_container.read(moneyFormatterProvider);
    QVBoxLayout* column =
        showCards({.key = kListKey, .maxWidth = 960, .padding = QMargins(16, 16, 16, 24)});
    QWidget* content = column->parentWidget();

    // Each source fills its own part. While the snapshot is awaited a placeholder stands in for
    // its card, and the chips below are drawn in any case, so the period can be changed during a
    // read.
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
        // The cards inside this branch explain sales and need some. Idle stock and the category
        // shares are tested on their own below, so idle stock can still appear for a period that
        // sold nothing.
        if (insights->soldProductsCount > 0) {
            auto* pair = new ResponsiveFieldRow(
                {bestSellersCard(*insights, money, open, m_reducedMotion),
                 mostProfitableCard(*insights, money, open, m_reducedMotion)},
                720, content);
            column->addWidget(pair);
            if (insights->belowCost.count > 0)
                column->addWidget(belowCostCard(insights->belowCost, money, open, content));
            // A productsCount of 1 or 2 leaves the card out; it starts at 3.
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
}

QCoro::Task<> ProductInsightsPage::openProduct(qint64 id)
{
    // Looked up before the wait and kept as a QPointer, which turns null if the host is destroyed
    // while the product is being fetched.
    const QPointer<SnackBarHost> snacks = SnackBarHost::of(this);
    try {
        const ProductOpener read = m_container.read(productOpenerProvider);
        const std::optional<Product> product = co_await guarded(this, read(id));
        // A product that was found leaves by co_return. An empty answer and an exception end
        // alike: both fall through to the message below.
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
