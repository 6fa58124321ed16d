/*
 * Shows one of three views according to the user's permissions: a locked notice, a hub of tiles or
 * the treasury account list. A listener on the preferences calls choose(), for the first time
 * during construction, and choose() swaps the page's single child. The hub takes its tiles from
 * accountantHubTiles(), which works from two flags alone and touches no widget. Tapping a tile
 * pushes its route on the router.
 */
#include "features/accounting/accounts_home_page.h"

#include "nav/routes.h"
#include "platform/router/router.h"
#include "platform/ui/detached.h"
#include "preferences/preferences_providers.h"
#include "preferences/prefs_access.h"
#include "preferences/user_preferences_controller.h"
#include "widgets/empty_state_view.h"
#include "widgets/feature_entries.h"
#include "widgets/kit/bare_layout.h"
#include "widgets/material_icons.h"
#include "widgets/orvane_sub_page_app_bar.h"
#include "widgets/responsive_layout.h"
#include "widgets/router_entry.h"
#include "widgets/soft_card.h"
#include "widgets/theme_application.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace orvane {

// The tiles come back in display order. Without canViewAccounting only the treasury tile is left;
// with it there are five. canManageAccounting changes nothing but the subtitle of the journal
// tile, so it has no effect on its own.
std::vector<HubTile> accountantHubTiles(bool canViewAccounting, bool canManageAccounting)
{
    std::vector<HubTile> tiles;
    if (canViewAccounting) {
        tiles.push_back({QStringLiteral("hub-chart"), QStringLiteral("account_tree"),
                         QStringLiteral("درخت حساب‌ها"),
                         QStringLiteral("گروه، کل، معین و تفصیلی؛ با گردش هر حساب"),
                         routes::kAccountsChart});
        tiles.push_back({QStringLiteral("hub-journal"), QStringLiteral("receipt_long"),
                         QStringLiteral("اسناد حسابداری"),
                         canManageAccounting ? QStringLiteral("دفتر روزنامه و ثبت سند دستی")
                                             : QStringLiteral("دفتر روزنامه"),
                         routes::kJournal});
        tiles.push_back({QStringLiteral("hub-reports"), QStringLiteral("query_stats"),
                         QStringLiteral("گزارش‌های مالی"),
                         QStringLiteral("تراز آزمایشی، سود و زیان، ترازنامه"),
                         routes::kAccountingReports});
    }
    // Added without a flag; on this page choose() opens the hub only after the treasury permission
    // has passed.
    tiles.push_back({QStringLiteral("hub-treasury"), QStringLiteral("account_balance_wallet"),
                     QStringLiteral("صندوق و بانک"),
                     QStringLiteral("حساب‌های نقد و بانکی"),
                     routes::kTreasuryAccounts});
    // The same condition as above, tested again so that the fiscal year comes after the treasury
    // tile.
    if (canViewAccounting)
        tiles.push_back({QStringLiteral("hub-fiscal-year"), QStringLiteral("event_note"),
                         QStringLiteral("سال مالی"),
                         QStringLiteral("بازه‌ی سال مالی و بستن آن"),
                         routes::kFiscalYear});
    return tiles;
}

AccountsHomePage::AccountsHomePage(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container)
{
    setObjectName(kPageKey);
    bareColumn(this, 0);
    // FireImmediately makes choose() run inside this call, and choose() adds a child to the page's
    // layout, so the layout has to be in place first.
    m_preferences = m_container.listen(
        userPreferencesControllerProvider,
        [this](const auto&, const UserPreferencesState&) { choose(); }, FireImmediately::yes);
}

void AccountsHomePage::choose()
{
    // While the preferences are loading every check answers yes: the hub with all its tiles.
    const UserPreferencesState preferences = m_container.read(userPreferencesControllerProvider);
    // The treasury permission is tested first: without it the page is locked even for a user who
    // may view accounting. With it, the accounting view decides between the hub and the plain
    // treasury list.
    if (!canIn(preferences, permissions::kTreasuryManage))
        m_content = Content::locked;
    else if (accountingViewIn(preferences))
        m_content = Content::hub;
    else
        m_content = Content::treasury;
    // The hub's tiles follow the permissions too; the other two stand as they are.
    if (m_shown == m_content && m_content != Content::hub)
        return;
    // Reached only for a different view or for a hub to be rebuilt. An unchanged treasury list is
    // left alone, so a change of preferences does not throw away the widget in use.
    m_shown = m_content;

    QWidget* next = nullptr;
    switch (m_content) {
    case Content::locked:
        next = lockedView();
        break;
    case Content::hub:
        next = hub();
        break;
    case Content::treasury:
        // The list page comes from a provider as a maker that may be empty or may return null. A
        // blank widget then takes its place, so there is always a child to add below.
        if (const WidgetMaker maker = m_container.read(treasuryAccountListPageProvider))
            next = maker(m_container, nullptr);
        if (!next)
            next = new QWidget;
        break;
    }
    // On the first run there is no old child. Later, leaving the layout does not hide a widget, so
    // it is hidden at once to keep it from showing beside the new one. deleteLater() puts off the
    // deletion until control is back in the event loop, in case one of its own handlers is still
    // running.
    if (m_child) {
        layout()->removeWidget(m_child);
        m_child->hide();
        m_child->deleteLater();
    }
    // The new view is built without a parent; adding it to the layout makes this page its owner.
    m_child = next;
    layout()->addWidget(m_child);
}

QWidget* AccountsHomePage::lockedView()
{
    auto* page = new QWidget;
    page->setObjectName(kLockedKey);
    auto* column = bareColumn(page, 0);
    column->addWidget(
        new OrvaneSubPageAppBar(kTitle, m_container.read(routerProvider).get(), page));
    // The empty braces stand where a button's text and action would go, since a missing permission
    // is nothing to retry.
    column->addWidget(new EmptyStateView(QStringLiteral("lock"), kLockedText, {}, {}, page), 1);
    return page;
}

// The permissions are read once and the tiles then stay fixed, which is why choose() builds a new
// hub after each change of preferences.
QWidget* AccountsHomePage::hub()
{
    const UserPreferencesState preferences = m_container.read(userPreferencesControllerProvider);
    const OrvaneTheme& theme = currentOrvaneTheme();
    auto* page = new QWidget;
    page->setObjectName(kHubKey);
    auto* column = bareColumn(page, 0);
    column->addWidget(
        new OrvaneSubPageAppBar(kTitle, m_container.read(routerProvider).get(), page));

    auto* list = new QWidget;
    auto* tiles = new QVBoxLayout(list);
    tiles->setSpacing(12);
    // A pointer, so that the tap handlers can copy it and need not capture the page itself.
    ProviderContainer* container = &m_container;
    for (const HubTile& tile :
         accountantHubTiles(canIn(preferences, permissions::kAccountingView),
                            canIn(preferences, permissions::kAccountingManage))) {
        auto* body = new QWidget;
        const auto [row, texts] = leadingRow(
            body, QMargins(), materialIconLabel(tile.icon, theme.scheme.primary, 28, body), {}, 16);
        auto* title = new QLabel(tile.title, body);
        title->setFont(theme.font(TextRole::titleMedium));
        texts->addWidget(title);
        auto* subtitle = new QLabel(tile.subtitle, body);
        subtitle->setFont(theme.font(TextRole::bodySmall));
        subtitle->setProperty("orvaneTone", QStringLiteral("variant"));
        subtitle->setWordWrap(true);
        texts->addWidget(subtitle);
        // Forward in a right-to-left page points left.
        row->addWidget(materialIconLabel(QStringLiteral("chevron_left"),
                                         theme.scheme.onSurfaceVariant, 24, body));
        auto* card = new SoftCard(body);
        // The tile's key becomes the object name, which lets a card be found by a fixed name
        // whatever its displayed title.
        card->setObjectName(tile.key);
        // The name and description are set on the card because it is the card that takes the tap,
        // not the labels inside it.
        card->setAccessibleName(tile.title);
        card->setAccessibleDescription(tile.subtitle);
        card->setPadding(QMargins(16, 14, 16, 14));
        // The handler needs its own copy: `tile` refers to an element of a temporary vector that
        // is gone once the loop ends.
        const QString route = tile.route;
        card->setOnTap(
            [container, route] { runDetached(container->read(routerProvider)->push(route)); });
        tiles->addWidget(card);
    }
    // Takes up the spare height, so a short list stays at the top instead of spreading its cards.
    tiles->addStretch(1);

    auto* scroll = new QScrollArea(page);
    scroll->setFrameShape(QFrame::NoFrame);
    // The list follows the width of the viewport, and with the horizontal bar off the long
    // subtitles wrap rather than scroll sideways.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(list);
    ResponsiveScrollPadding::install(scroll, kPageColumnWidth, QMargins(16, 16, 16, 24));
    column->addWidget(scroll, 1);
    return page;
}

} // namespace orvane
