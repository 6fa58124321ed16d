/*
 * Connects the dashboard cards to the provider container. A section subscribes to its providers in
 * its constructor, and a change leads to render(), which drops the old content and asks the
 * subclass's build() for a new widget. A null result hides the section, and setWaiting() tells a
 * section that is still loading from one with nothing to show. The period selector writes the
 * chosen period to the container instead of keeping it, so it can be rebuilt along with the card
 * below it.
 */
#include "features/home/dashboard_sections.h"

#include "dashboard/dashboard_controllers.h"
#include "dashboard/dashboard_display.h"
#include "dashboard/dashboard_providers.h"
#include "formatting/formatting_providers.h"
#include "platform/router/router.h"
#include "platform/ui/detached.h"
#include "preferences/models/user_preferences.h"
#include "preferences/preferences_providers.h"
#include "preferences/prefs_access.h"
#include "preferences/user_preferences_controller.h"
#include "widgets/flow_layout.h"
#include "widgets/home_card_parts.h"
#include "widgets/kit/bare_layout.h"
#include "widgets/kit/event_hook.h"
#include "widgets/router_entry.h"
#include "widgets/theme_application.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <type_traits>
#include <variant>

namespace orvane {

// Starts hidden and does not render: build() is virtual and the subclass is not constructed yet.
// Each subclass constructor makes the first render() call once its subscriptions are in place.
HomeSection::HomeSection(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container), m_layout(new QVBoxLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    hide();
    // Cards take their colours when they are built, so a palette change needs a rebuild; a section
    // without content has nothing to recolour.
    onPaletteChange(this, [this] {
        if (m_content)
            render();
    });
}

// Replaces the content with a fresh build() and emits rendered() once at the end, however many
// passes were needed.
void HomeSection::render()
{
    // Reading an entry while building may notify this section again: that render waits for the
    // one under way, or both would place a card.
    if (m_rendering) {
        // A flag rather than a counter: several requests during one build lead to a single further
        // pass, which reads the latest values.
        m_renderAgain = true;
        return;
    }
    m_rendering = true;
    do {
        m_renderAgain = false;
        // Cleared before each build, so a build() that returns early without calling setWaiting()
        // counts as not waiting.
        m_waiting = false;
        if (m_content) {
            m_content->hide();
            // Later, not now: the change may come from a tap inside the old content.
            m_content->deleteLater();
            m_content = nullptr;
        }
        m_content = build();
        if (m_content) {
            m_content->setParent(this);
            m_layout->addWidget(m_content);
            m_content->show();
        }
    } while (m_renderAgain);
    m_rendering = false;
    // Hidden when there is no content, so the section takes no room in its parent's layout.
    setVisible(m_content != nullptr);
    emit rendered();
}

// For cards that print amounts: a new money formatter redraws them just as new data does. Both
// subscriptions are made before the first render.
template<typename Entry> void HomeSection::renderOnWithMoney(const Entry& entry)
{
    renderOn(entry);
    renderOn(moneyFormatterProvider);
    render();
}

HomeNavigation HomeSection::navigation() const
{
    // The callbacks capture the container and not the section, so they stay valid if the section
    // goes first; the container must outlive them.
    ProviderContainer* container = &m_container;
    return {
        [container](const QString& location) {
            runDetached(container->read(routerProvider)->push(location));
        },
        [container](const QString& location) { container->read(routerProvider)->go(location); }};
}

namespace {

QString dashboardPeriodLabel(DashboardPeriod period)
{
    switch (period) {
    case DashboardPeriod::today:
        return QStringLiteral("امروز");
    case DashboardPeriod::sevenDays:
        return QStringLiteral("۷ روز");
    case DashboardPeriod::month:
        return QStringLiteral("این ماه");
    // Leaves the switch for the shared return below, so the function returns a label on every
    // path.
    case DashboardPeriod::fiscalYear:
        break;
    }
    return QStringLiteral("امسال مالی");
}

// The selector above the card or the skeleton.
QWidget* trendWithSelector(ProviderContainer& container, QWidget* below)
{
    auto* stack = new QWidget;
    QVBoxLayout* column = bareColumn(stack, 8);
    // A new selector is made on each render. Nothing is lost, since it reads the chosen period
    // back from the container.
    column->addWidget(new PeriodSelector(container, stack));
    column->addWidget(below);
    return stack;
}

// A controller's error card, whose retry reloads it, or the card `make` draws of its loaded
// value; null while it loads.
template<typename Entry, typename Make>
QWidget* answeredCard(ProviderContainer& container, const Entry& entry, const QString& title,
                      Make make)
{
    const auto state = container.read(entry);
    using State = std::decay_t<decltype(state)>;
    // Alternatives are picked by position: index 1 must be the loaded state and index 2 the failed
    // one. Anything else counts as loading and gives null.
    if (std::holds_alternative<std::variant_alternative_t<2, State>>(state)) {
        ProviderContainer* scope = &container;
        // The entry is captured by reference, so it must outlive the card; the callers pass
        // providers, not local objects.
        return new HomeCardError(
            title, [scope, &entry] { runDetached(scope->read(entry.notifier()).reload()); });
    }
    if (const auto* loaded = std::get_if<std::variant_alternative_t<1, State>>(&state))
        return make(*loaded);
    return nullptr;
}

} // namespace

QString PeriodSelector::chipKey(DashboardPeriod period)
{
    return QStringLiteral("period-chip-") + toWire(period);
}

PeriodSelector::PeriodSelector(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container)
{
    setAccessibleName(QStringLiteral("بازه زمانی"));
    auto* row = new FlowLayout(this, 8);
    const OrvaneColorScheme& scheme = currentOrvaneTheme().scheme;
    // The chosen chip in the primary container's colours; the others keep the outlined look.
    const QString chosenStyle =
        QStringLiteral("QPushButton:checked { background: %1; color: %2; border-color: %3; }")
            .arg(scheme.primaryContainer.name(), scheme.onPrimaryContainer.name(),
                 scheme.primary.name());
    for (const DashboardPeriod period : kDashboardPeriods) {
        auto* chip = new QPushButton(dashboardPeriodLabel(period), this);
        chip->setObjectName(chipKey(period));
        chip->setCheckable(true);
        chip->setProperty("orvaneVariant", QStringLiteral("outlined"));
        chip->setCursor(Qt::PointingHandCursor);
        chip->setStyleSheet(chosenStyle);
        // Qt toggles a checkable button before it emits clicked, so a tap on the chosen chip has
        // already unchecked it here. showPeriod() then sets all chips again from the stored
        // period.
        connect(chip, &QPushButton::clicked, this, [this, period] {
            // Choosing the chosen period again changes nothing, and it stays chosen.
            m_container.read(dashboardPeriodControllerProvider.notifier()).select(period);
            showPeriod(m_container.read(dashboardPeriodControllerProvider));
        });
        row->addWidget(chip);
    }
    // Follows changes made elsewhere, while the direct call after it paints the initial state.
    m_subscription =
        m_container.listen(dashboardPeriodControllerProvider,
                           [this](const auto&, const DashboardPeriod& next) { showPeriod(next); });
    showPeriod(m_container.read(dashboardPeriodControllerProvider));
}

// Checks the chosen chip and unchecks the others. setChecked() does not emit clicked, so this
// cannot loop back into select().
void PeriodSelector::showPeriod(DashboardPeriod chosen)
{
    for (const DashboardPeriod period : kDashboardPeriods)
        if (auto* chip = findChild<QPushButton*>(chipKey(period)))
            chip->setChecked(period == chosen);
}

SalesTrendSection::SalesTrendSection(ProviderContainer& container, QWidget* parent)
    : HomeSection(container, parent)
{
    renderOnWithMoney(dashboardTrendsControllerProvider);
}

QWidget* SalesTrendSection::build()
{
    QWidget* card = answeredCard(
        m_container, dashboardTrendsControllerProvider, QStringLiteral("روند فروش"),
        [this](const DashboardTrendsLoaded& loaded) -> QWidget* {
            return trendWithSelector(
                m_container,
                new SalesTrendCard(loaded.trends.sales, m_container.read(moneyFormatterProvider)));
        });
    setWaiting(!card);
    // The selector stays above the skeleton too, so the period can still be changed while trends
    // load; the error card stands without it.
    return card ? card : trendWithSelector(m_container, new HomeCardSkeleton);
}

SalesVsPurchasesSection::SalesVsPurchasesSection(ProviderContainer& container, QWidget* parent)
    : HomeSection(container, parent)
{
    renderOnWithMoney(dashboardTrendsControllerProvider);
}

QWidget* SalesVsPurchasesSection::build()
{
    const DashboardTrendsState state = m_container.read(dashboardTrendsControllerProvider);
    // Listens to the same controller as the sales trend section, which shows the skeleton and the
    // error card with its retry. This section stays hidden in both cases and only reports that it
    // is waiting.
    setWaiting(std::holds_alternative<DashboardTrendsLoading>(state));
    if (const auto* loaded = std::get_if<DashboardTrendsLoaded>(&state))
        return new SalesVsPurchasesCard(loaded->trends.salesVsPurchases,
                                        m_container.read(moneyFormatterProvider));
    return nullptr;
}

ReceivablesPayablesSection::ReceivablesPayablesSection(ProviderContainer& container,
                                                       QWidget* parent)
    : HomeSection(container, parent)
{
    renderOnWithMoney(receivablesPayablesControllerProvider);
}

QWidget* ReceivablesPayablesSection::build()
{
    QWidget* card = answeredCard(m_container, receivablesPayablesControllerProvider,
                                 QStringLiteral("مطالبات و بدهی‌ها"),
                                 [this](const ReceivablesPayablesLoaded& loaded) -> QWidget* {
                                     return new ReceivablesPayablesCard(
                                         loaded.summary, m_container.read(moneyFormatterProvider),
                                         navigation());
                                 });
    // answeredCard() gives null only while loading; a failure yields an error card and so does not
    // count as waiting.
    setWaiting(!card);
    return card ? card : new HomeCardSkeleton;
}

LowStockSection::LowStockSection(ProviderContainer& container, QWidget* parent)
    : HomeSection(container, parent)
{
    renderOn(lowStockProvider);
    render();
}

QWidget* LowStockSection::build()
{
    const AsyncValue<LowStockSummary> value = m_container.read(lowStockProvider);
    const LowStockSummary* summary = value.valueOrNull();
    // Waiting means loading with no value to draw. A failure without a value is not waiting, and
    // the section just stays hidden.
    setWaiting(!summary && value.isLoading());
    if (!summary || summary->count == 0)
        return nullptr;
    return new LowStockCard(*summary, navigation());
}

AtRiskCustomersSection::AtRiskCustomersSection(ProviderContainer& container, QWidget* parent)
    : HomeSection(container, parent)
{
    // follow() runs before render() because build() looks at whether the customer subscription is
    // active, not at the permission itself.
    m_preferences = m_container.listen(userPreferencesControllerProvider,
                                       [this](const auto&, const UserPreferencesState&) {
                                           follow();
                                           render();
                                       });
    follow();
    render();
}

namespace {

bool atRiskPermitted(const UserPreferencesState& state)
{
    // Unlike the other permission checks, preferences still loading do not grant it.
    const auto* loaded = std::get_if<UserPreferencesLoaded>(&state);
    return loaded && loaded->preferences.can(permissions::kReportsView);
}

} // namespace

// Keeps the customer subscription in step with the permission, so the customer provider is
// listened to only while the report may be seen.
void AtRiskCustomersSection::follow()
{
    const bool permitted = atRiskPermitted(m_container.read(userPreferencesControllerProvider));
    if (!permitted) {
        m_customers.cancel();
        return;
    }
    // Preferences can change for other reasons; an existing subscription is kept rather than
    // replaced each time.
    if (m_customers.isActive())
        return;
    m_customers =
        m_container.listen(atRiskCustomersProvider,
                           [this](const auto&, const AsyncValue<AtRiskCustomers>&) { render(); });
}

QWidget* AtRiskCustomersSection::build()
{
    // Returns before reading the provider, so without the permission it is not read from here
    // either.
    if (!m_customers.isActive())
        return nullptr;
    const AsyncValue<AtRiskCustomers> value = m_container.read(atRiskCustomersProvider);
    const AtRiskCustomers* customers = value.valueOrNull();
    setWaiting(!customers && value.isLoading());
    if (!customers || customers->items.empty())
        return nullptr;
    return new AtRiskCustomersCard(*customers, navigation());
}

} // namespace orvane
