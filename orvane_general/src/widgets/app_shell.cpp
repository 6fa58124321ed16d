/*
 * Frames the current page with the app's navigation and decides which form that takes: bottom bar,
 * reveal button, floating sidebar or nothing. Free functions turn permissions, location and window
 * width into destinations, a selected index and a layout. AppShellView holds the inputs, and each
 * change of one runs refresh, which works out the layout and then calls place to set the geometry.
 * Selections go back through goTo to the router, whose new location arrives in setLocation.
 * AppShell wraps the view in its hosts and feeds it the destinations, and appShellRoute ties the
 * shell to the router.
 */
#include "widgets/app_shell.h"

#include "auth/auth_controller.h"
#include "auth/auth_providers.h"
#include "auth/auth_state.h"
#include "nav/nav_providers.h"
#include "nav/rail_visibility_controller.h"
#include "nav/routes.h"
#include "platform/async/guarded.h"
#include "platform/router/router.h"
#include "platform/ui/detached.h"
#include "platform/ui/modal.h"
#include "platform/ui/snack_bar_host.h"
#include "preferences/models/user_preferences.h"
#include "preferences/prefs_access.h"
#include "widgets/asset_bundle.h"
#include "widgets/connection_banner.h"
#include "widgets/kit/bare_layout.h"
#include "widgets/kit/event_hook.h"
#include "widgets/material_icons.h"
#include "widgets/navigation_places.h"
#include "widgets/orvane_bottom_nav.h"
#include "widgets/orvane_breadcrumbs.h"
#include "widgets/router_entry.h"
#include "widgets/tab_order_as_read.h"
#include "widgets/theme_application.h"
#include "widgets/update_banner.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QShortcut>
#include <QStackedWidget>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace orvane {
namespace {

constexpr int kLogoHeight = 32;

// The place as a destination of the rail (`compact` false) or of the bottom bar.
ShellDestination destination(Place place, bool accountingView, bool compact = false)
{
    const NavigationPlace& p = navigationPlace(place);
    return {p.path, p.outlinedIcon(), p.icon, p.labelIn(accountingView, compact)};
}

std::vector<OrvaneNavDestination> navDestinations(const std::vector<ShellDestination>& list)
{
    std::vector<OrvaneNavDestination> out;
    out.reserve(list.size());
    for (const ShellDestination& d : list)
        out.push_back(d.navDestination());
    return out;
}

} // namespace

// Lists the rail from top to bottom. Seven places are shown to everyone; purchases and the price
// radar are added in between for users who may manage them, making nine with both permissions.
std::vector<ShellDestination> railDestinations(bool canPurchases, bool canPricing,
                                               bool accountingView)
{
    std::vector<Place> places{Place::home, Place::sales};
    if (canPurchases)
        places.push_back(Place::purchases);
    places.insert(places.end(), {Place::products, Place::parties, Place::accounts, Place::cheques});
    if (canPricing)
        places.push_back(Place::priceRadar);
    places.push_back(Place::settings);
    std::vector<ShellDestination> rail;
    for (const Place place : places)
        rail.push_back(destination(place, accountingView));
    return rail;
}

// The bar has five entries for every user, so home stays the third. The last slot holds purchases
// for those who may manage them and settings for the others.
std::vector<ShellDestination> bottomDestinations(bool canPurchases, bool accountingView)
{
    std::vector<ShellDestination> bottom;
    for (const Place place : {Place::accounts, Place::products, Place::home, Place::sales,
                              canPurchases ? Place::purchases : Place::settings})
        bottom.push_back(destination(place, accountingView, true));
    return bottom;
}

ShellNavigation shellNavigationFor(bool canPurchases, bool canPricing, bool accountingView)
{
    return {railDestinations(canPurchases, canPricing, accountingView),
            bottomDestinations(canPurchases, accountingView), canPricing};
}

// Watching the two permissions and the view makes the lists follow a change of either while the
// app runs. The pricing permission is passed on as `priceRadar` as well, which AppShell hands to
// the radar host.
const Provider<ShellNavigation> shellNavigationProvider{
    [](Ref& ref) {
        return shellNavigationFor(watchCan(ref, permissions::kPurchasesManage),
                                  watchCan(ref, permissions::kPricingManage),
                                  watchAccountingView(ref));
    },
    AutoDispose::yes};

// Needs the slash after the invoices path, so the invoice list itself is not a purchase document
// whatever type it is given.
bool isPurchaseDocument(const QString& location, const std::optional<QString>& invoiceType)
{
    return location.startsWith(routes::kInvoices + u'/') &&
           (invoiceType == QLatin1String("purchase") ||
            invoiceType == QLatin1String("purchase_return"));
}

// Purchase documents live under the invoices path but belong to the purchases entry. The two tests
// move them over: purchases claims such a location and invoices refuses it. All else is a plain
// prefix test, so a place also matches its subpages.
bool matches(const ShellDestination& destination, const QString& location,
             const std::optional<QString>& invoiceType)
{
    if (destination.path == routes::kPurchases && isPurchaseDocument(location, invoiceType))
        return true;
    if (destination.path == routes::kInvoices && isPurchaseDocument(location, invoiceType))
        return false;
    return location.startsWith(destination.path);
}

namespace {

// Gives the index of the first entry that matches, so list order decides when two entries do, and
// -1 when none does.
int firstMatch(const std::vector<ShellDestination>& list, const QString& location,
               const std::optional<QString>& invoiceType)
{
    for (std::size_t i = 0; i < list.size(); ++i)
        if (matches(list[i], location, invoiceType))
            return int(i);
    return -1;
}

// The journal, the reports and the cash boxes and banks with their forms are opened from the
// accounts place, so they highlight it; they still count as subpages for the layout.
int highlightedMatch(const std::vector<ShellDestination>& list, const QString& location,
                     const std::optional<QString>& invoiceType)
{
    const int index = firstMatch(list, location, invoiceType);
    if (index >= 0 || !(location.startsWith(QLatin1String("/accounting/")) ||
                        location == routes::kTreasuryAccounts ||
                        location.startsWith(routes::kTreasuryAccounts + u'/')))
        return index;
    // Searches again as if the location were the accounts page itself. A list without that entry
    // would still give -1.
    return firstMatch(list, routes::kAccounts, invoiceType);
}

} // namespace

// The rail has something selected in any case: an unknown location falls back to entry 0, which is
// home.
int railSelectedIndex(const std::vector<ShellDestination>& rail, const QString& location,
                      const std::optional<QString>& invoiceType)
{
    return qMax(0, highlightedMatch(rail, location, invoiceType));
}

// The bar holds fewer places than the rail. A location found in the bar selects its entry; one
// that only the rail lists gives -1, so nothing in the bar is highlighted; one that neither lists
// selects the featured entry.
int selectedIndex(const std::vector<ShellDestination>& bottom,
                  const std::vector<ShellDestination>& rail, const QString& location,
                  const std::optional<QString>& invoiceType)
{
    const int index = highlightedMatch(bottom, location, invoiceType);
    if (index >= 0)
        return index;
    return isPrimaryLocation(rail, location, invoiceType) ? -1 : kFeaturedBottomIndex;
}

// Uses firstMatch and not highlightedMatch: an entry that is only highlighted on behalf of another
// page must not make that page primary, or the medium layout would consult the wrong rail setting.
bool isPrimaryLocation(const std::vector<ShellDestination>& rail, const QString& location,
                       const std::optional<QString>& invoiceType)
{
    return firstMatch(rail, location, invoiceType) >= 0;
}

// Gives nothing when the user is already there, with or without a trailing slash. From a subpage
// the place is still a target: at "/a/5" the path "/a" gives "/a", which leads back to the list.
std::optional<QString> destinationTarget(const QString& location, const QString& path)
{
    if (location == path || location == path + u'/')
        return std::nullopt;
    return path;
}

// Only the medium width looks at the two rail settings, one for primary places and one for
// subpages. Compact windows get the bottom bar and expanded ones the sidebar whatever the settings
// say.
ShellLayout shellLayoutFor(WindowSizeClass sizeClass, bool primaryLocation, bool railOnPrimary,
                           bool railOnSubpage)
{
    switch (sizeClass) {
    case WindowSizeClass::compact:
        return ShellLayout::bottomBar;
    case WindowSizeClass::medium:
        return (primaryLocation ? railOnPrimary : railOnSubpage) ? ShellLayout::sidebar
                                                                 : ShellLayout::revealButton;
    case WindowSizeClass::expanded:
        break;
    }
    return ShellLayout::sidebar;
}

// The space kept free for the sidebar, with the float margin on both sides of it. A width of 72
// and a margin of 8 would give 88. Only pinning widens it; a sidebar that opens without being
// pinned lies over the page.
int shellContentInset(bool pinned)
{
    const int sidebar = pinned ? OrvaneSidebar::kOpenWidth : OrvaneSidebar::kClosedWidth;
    return sidebar + 2 * AppShellView::kFloatMargin;
}

// ---- RailRevealButton ----

RailRevealButton::RailRevealButton(std::function<void()> onPressed, QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 12, 8, 12);
    m_button = new QToolButton(this);
    m_button->setObjectName(kKey);
    m_button->setToolTip(kTooltip);
    m_button->setAccessibleName(kTooltip);
    m_button->setFixedSize(kButtonSize, kButtonSize);
    m_button->setIconSize(QSize(24, 24));
    m_button->setCursor(Qt::PointingHandCursor);
    connect(m_button, &QToolButton::clicked, this, [onPressed = std::move(onPressed)] {
        if (onPressed)
            onPressed();
    });
    layout->addWidget(m_button);
    layout->addStretch(1);
    refreshStyle();
    onPaletteChange(this, [this] { refreshStyle(); });
}

void RailRevealButton::refreshStyle()
{
    const OrvaneColorScheme& scheme = currentOrvaneTheme().scheme;
    m_button->setIcon(navigationIcon(QStringLiteral("menu_rounded"), scheme.onSecondaryContainer));
    // The colours are written into the style sheet as fixed values, so this has to run again after
    // every palette change. A radius of half the button's size makes it a circle.
    m_button->setStyleSheet(
        QStringLiteral("QToolButton { background: %1; border-radius: %2px; padding: 0; }"
                       "QToolButton:hover { background: %3; }")
            .arg(scheme.secondaryContainer.name())
            .arg(kButtonSize / 2)
            .arg(
                overlayColor(scheme.secondaryContainer, scheme.onSecondaryContainer, 0.08).name()));
}

// ---- AppShellView ----

AppShellView::AppShellView(ProviderContainer& container, QWidget* page, QWidget* parent)
    : QWidget(parent), m_container(container)
{
    setObjectName(QStringLiteral("app-shell-view"));
    // Holds the focus when nothing inside does (its shortcuts then still work), but is no Tab
    // stop of its own.
    setFocusPolicy(Qt::ClickFocus);

    // The page with, from the outside in, the update prompts, the connection banner, the
    // update banner and the breadcrumbs above it.
    m_page = page;
    // Built from the inside out, each host taking the previous widget as its content. The column
    // has no parent at first and only gets its place in the widget tree through the hosts around
    // it.
    auto* column = new QWidget;
    QVBoxLayout* columnLayout = bareColumn(column, 0);
    m_breadcrumbs = new OrvaneBreadcrumbs([this](const QString& path) { goTo(path); }, column);
    columnLayout->addWidget(m_breadcrumbs);
    columnLayout->addWidget(page, 1);
    auto* updateBanner = new UpdateBannerHost(container, column, nullptr);
    auto* connectionBanner = new ConnectionBannerHost(container, updateBanner, nullptr);
    m_body = container.read(updatePromptHostProvider)(connectionBanner);
    m_body->setParent(this);
    // A host that named itself keeps its name; the default is set only on a nameless one.
    m_body->setObjectName(m_body->objectName().isEmpty() ? kBodyKey : m_body->objectName());

    m_bottomNav = new OrvaneBottomNav(this);
    m_bottomNav->setFeaturedIndex(kFeaturedBottomIndex);
    // The index comes from the widget, so it is checked against the stored list before it is used
    // to look up a path.
    m_bottomNav->setOnSelected([this](int index) {
        if (index >= 0 && index < int(m_bottom.size()))
            goTo(m_bottom[index].path);
    });

    // Opens the rail for the kind of location shown now. The listener on that setting then runs
    // refresh, which swaps this button for the sidebar.
    m_reveal = new RailRevealButton(
        [this] {
            if (primaryLocation())
                m_container.read(railExpandedOnPrimaryProvider.notifier()).setExpanded(true);
            else
                m_container.read(railExpandedOnSubpageProvider.notifier()).setExpanded(true);
        },
        this);

    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget* old, QWidget* now) { keepFocusInPage(old, now); });

    m_sidebar = new OrvaneSidebar(this);
    m_sidebar->setOnSelected([this](int index) {
        if (index >= 0 && index < int(m_rail.size()))
            goTo(m_rail[index].path);
    });
    m_sidebar->setOnSearch([this] { openPalette(); });
    m_sidebar->setOnLogoTap([this] { goTo(routes::kHome); });
    m_sidebar->setLogoBuilder([this](bool labelsShown) { return makeLogo(labelsShown); });
    // A change of the sidebar's width moves only geometry. The page's inset does not depend on
    // that width, so a full refresh is not needed.
    connect(m_sidebar, &OrvaneSidebar::currentWidthChanged, this, [this] { place(); });

    m_shortcut = new QShortcut(this);
    m_shortcut->setKeys({QKeySequence(Qt::CTRL | Qt::Key_K), QKeySequence(Qt::META | Qt::Key_K)});
    m_shortcut->setContext(Qt::WindowShortcut);
    connect(m_shortcut, &QShortcut::activated, this, [this] { openPalette(); });
    m_paneShortcut = new QShortcut(QKeySequence(Qt::Key_F6), this);
    m_paneShortcut->setContext(Qt::WindowShortcut);
    connect(m_paneShortcut, &QShortcut::activated, this, [this] { switchFocusPane(); });

    m_insetAnimation = new QVariantAnimation(this);
    m_insetAnimation->setObjectName(kInsetAnimationKey);
    m_insetAnimation->setDuration(kInsetAnimationMs);
    m_insetAnimation->setEasingCurve(QEasingCurve::OutCubic);
    // Each step of the animation stores the inset and lays the view out again, so the page slides
    // along while the sidebar is pinned or released.
    connect(m_insetAnimation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) {
                m_inset = value.toInt();
                place();
            });

    // Copies a boolean setting into a member and refreshes on each change. Because it also fires
    // during the call itself, refresh runs here before the later settings have been read; every
    // widget, shortcut and animation that refresh touches must therefore be created above this
    // point.
    const auto follow = [this](const EntryOf<bool>& entry, bool* into) {
        m_subscriptions.push_back(m_container.listen(
            entry,
            [this, into](const auto&, bool next) {
                *into = next;
                refresh();
            },
            FireImmediately::yes));
    };
    // A signed-in user with no active tenant gets the bare layout, without navigation. The
    // selector narrows the whole auth state to that one answer.
    m_subscriptions.push_back(m_container.listen(
        authControllerProvider.select([](const AuthState& state) {
            return std::holds_alternative<AuthAuthenticated>(state) &&
                   !activeTenantIdOf(state).has_value();
        }),
        [this](const auto&, const bool& next) {
            m_withoutBusiness = next;
            refresh();
        },
        FireImmediately::yes));
    follow(sidebarPinnedProvider, &m_pinnedSetting);
    follow(railExpandedOnPrimaryProvider, &m_railOnPrimary);
    follow(railExpandedOnSubpageProvider, &m_railOnSubpage);
    refresh();
    onChanges(this, {QEvent::LayoutDirectionChange}, [this] { refresh(); });
    onPaletteChange(this, [this] { update(); });
}

AppShellView::~AppShellView()
{
    // The children go after this body: a sidebar losing its focus then animates its width, and
    // placing would reach a page already deleted.
    if (m_sidebar)
        disconnect(m_sidebar, nullptr, this, nullptr);
    // Deleting a focused child also emits focusChanged. keepFocusInPage would then ask the body
    // and the page, which may already be gone.
    disconnect(qApp, &QApplication::focusChanged, this, nullptr);
}

void AppShellView::setLocation(const QString& location, const std::optional<QString>& invoiceType)
{
    if (location == m_location && invoiceType == m_invoiceType)
        return;
    m_location = location;
    m_invoiceType = invoiceType;
    // Comes before refresh, which asks the breadcrumbs whether they are empty to decide if they
    // are shown.
    m_breadcrumbs->setLocation(location, invoiceType);
    refresh();
}

// Stores the lists and gives the widgets the same entries in the same order, because selections
// come back as plain indices. The refresh at the end works out the selected entries anew, since an
// added or removed place shifts them.
void AppShellView::setDestinations(std::vector<ShellDestination> rail,
                                   std::vector<ShellDestination> bottom)
{
    m_rail = std::move(rail);
    m_bottom = std::move(bottom);
    m_sidebar->setDestinations(navDestinations(m_rail));
    m_bottomNav->setDestinations(navDestinations(m_bottom));
    refresh();
}

bool AppShellView::paletteShortcutEnabled() const
{
    return m_shortcut->isEnabled();
}

void AppShellView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    refresh();
}

void AppShellView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Messages belong to the pages: over the sidebar or the bottom bar they would hide both.
    if (SnackBarHost* host = SnackBarHost::of(this))
        host->setArea(m_body);
    refresh();
    // Only the first show moves the focus, and only if it is not already inside the shell; later
    // shows leave it where the user had it. The exchange stands first so that the flag is set in
    // either case. With nothing focused in the window, isAncestorOf answers false and the first
    // input takes the focus.
    if (!std::exchange(m_focusedOnce, true) && !isAncestorOf(window()->focusWidget())) {
        QWidget* first = firstInputField(m_body);
        (first ? first : this)->setFocus(Qt::OtherFocusReason);
    }
}

void AppShellView::keepFocusInPage(QWidget* old, QWidget* now)
{
    QWidget* page = currentPage();
    // A focused widget deleted without being hidden first (part of a page rebuilt) leaves the
    // window with no focus at all: keys would reach nothing but the window's shortcuts. Once the
    // deletion is over, and unless something has taken the focus since, the page takes it.
    if (old && !now && m_body->isAncestorOf(old)) {
        // Queued, so it runs after the deletion has finished. With this view as its context, the
        // call is dropped if the view is destroyed first.
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (isVisible() && isActiveWindow() && !window()->focusWidget())
                    focusPage();
            },
            Qt::QueuedConnection);
        return;
    }
    // Qt hands the focus of a widget that is hidden or disabled (a list rebuilt, a button that
    // waits for its answer) to the next one in the chain, often the sidebar: a move nobody asked
    // for. A Tab press leaves the page from a widget still shown and enabled.
    if (!old || !now || !m_body->isAncestorOf(old) || !isAncestorOf(now) || now == page ||
        page->isAncestorOf(now) || (old->isVisible() && old->isEnabled()))
        return;
    focusPage();
}

bool AppShellView::event(QEvent* event)
{
    // A window that comes back active with nothing focused (what had the focus was deleted while
    // another window was active) would have Qt pick its first control, the sidebar's: the page
    // takes it first. Sent before Qt looks for the window's focus.
    if (event->type() == QEvent::WindowActivate && isVisible() && !window()->focusWidget())
        focusPage();
    return QWidget::event(event);
}

// The router's navigator is a stacked widget, and the page meant is the one on top of it. Any
// other kind of widget, or an empty stack, stands for itself.
QWidget* AppShellView::currentPage() const
{
    if (auto* navigator = qobject_cast<QStackedWidget*>(m_page);
        navigator && navigator->currentWidget())
        return navigator->currentWidget();
    return m_page;
}

void AppShellView::focusPage()
{
    QWidget* page = currentPage();
    QWidget* field = firstInputField(page);
    (field ? field : page)->setFocus(Qt::OtherFocusReason);
}

// Handles Tab inside the shell so that it skips the sidebar. Qt's own order applies when the focus
// is outside the view or the sidebar is hidden.
bool AppShellView::focusNextPrevChild(bool next)
{
    QWidget* from = window()->focusWidget();
    if (!from || (from != this && !isAncestorOf(from)) || !m_sidebar->isVisible())
        return QWidget::focusNextPrevChild(next);
    // The sidebar is no stop of the page's round: reaching it would open it over the page.
    QWidget* to = nextAllowedTabStop(from, next, [this](const QWidget* stop) {
        return stop != m_sidebar && !m_sidebar->isAncestorOf(stop);
    });
    if (to)
        to->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    // Also true when no other stop was found: the focus then stays put, and Qt does not go on to
    // look for one itself, which could be in the sidebar.
    return true;
}

// Toggles between the page and the sidebar, the way in by keyboard now that Tab passes the sidebar
// by.
void AppShellView::switchFocusPane()
{
    if (m_layout != ShellLayout::sidebar)
        return;
    if (QWidget* focus = window()->focusWidget(); focus && m_sidebar->isAncestorOf(focus)) {
        focusPage();
        return;
    }
    // The current place's entry, else the search entry at the sidebar's top.
    QWidget* entry =
        m_sidebar->findChild<QWidget*>(OrvaneSidebar::itemKey(m_sidebar->selectedIndex()));
    if (!entry || !entry->isVisible())
        entry = m_sidebar->findChild<QWidget*>(OrvaneSidebar::kSearchKey);
    if (entry)
        entry->setFocus(Qt::ShortcutFocusReason);
}

bool AppShellView::primaryLocation() const
{
    return isPrimaryLocation(m_rail, m_location, m_invoiceType);
}

// Derives the whole state of the view from the stored inputs, so it can be called after any change
// and in any number. The size class and layout come first because everything below reads them.
void AppShellView::refresh()
{
    const ShellLayout before = m_layout;
    // Measures the window and not this view, so the layout depends on the size the user gave the
    // window.
    m_sizeClass = windowSizeClassOf(window()->width());
    m_layout = m_withoutBusiness ? ShellLayout::bare
                                 : shellLayoutFor(m_sizeClass, primaryLocation(), m_railOnPrimary,
                                                  m_railOnSubpage);
    // At medium width the sidebar never counts as pinned.
    const bool pinned = m_sizeClass == WindowSizeClass::expanded && m_pinnedSetting;

    m_bottomNav->setVisible(m_layout == ShellLayout::bottomBar);
    m_bottomNav->setSelectedIndex(selectedIndex(m_bottom, m_rail, m_location, m_invoiceType));
    m_reveal->setVisible(m_layout == ShellLayout::revealButton);
    m_sidebar->setVisible(m_layout == ShellLayout::sidebar);
    m_sidebar->setSelectedIndex(railSelectedIndex(m_rail, m_location, m_invoiceType));
    m_sidebar->setPinned(pinned);
    if (m_sizeClass == WindowSizeClass::expanded) {
        m_sidebar->setToggle(pinned ? QStringLiteral("push_pin")
                                    : QStringLiteral("push_pin_outlined"),
                             pinned ? kCollapseTooltip : kPinTooltip, [this] { toggleRail(); });
    } else {
        // The chevron points to the start edge, where the rail goes.
        m_sidebar->setToggle(layoutDirection() == Qt::RightToLeft
                                 ? QStringLiteral("chevron_right_rounded")
                                 : QStringLiteral("chevron_left_rounded"),
                             kCollapseTooltip, [this] { toggleRail(); });
    }
    m_breadcrumbs->setVisible(m_layout != ShellLayout::bottomBar && m_layout != ShellLayout::bare &&
                              !m_breadcrumbs->isEmpty());
    // Both shortcuts belong to the sidebar layout. In the others they are switched off, so the
    // keys are free for the page.
    m_shortcut->setEnabled(m_layout == ShellLayout::sidebar);
    m_paneShortcut->setEnabled(m_layout == ShellLayout::sidebar);

    const int inset = m_layout == ShellLayout::sidebar ? shellContentInset(pinned) : 0;
    // The inset glides only when the sidebar was there before and stays, as when it is pinned.
    // Coming from another layout, or before the first show, it jumps to its value, since there is
    // no earlier position to move from.
    setInset(inset,
             before == ShellLayout::sidebar && m_layout == ShellLayout::sidebar && isVisible());
    place();
}

// Compares with where the inset is heading, not where it is. Halfway from 88 to 256, say at 150,
// another call for 256 changes nothing, while a call for 88 stops the run and goes back from 150.
// Without this, each refresh during the animation would restart it.
void AppShellView::setInset(int inset, bool animate)
{
    const int target = m_insetAnimation->state() == QAbstractAnimation::Running
                           ? m_insetAnimation->endValue().toInt()
                           : m_inset;
    if (inset == target)
        return;
    m_insetAnimation->stop();
    if (!animate) {
        // Only stores the value; the call to place at the end of refresh applies it.
        m_inset = inset;
        return;
    }
    m_insetAnimation->setStartValue(m_inset);
    m_insetAnimation->setEndValue(inset);
    m_insetAnimation->start();
}

// Rectangles are written as for left to right, and `visual` mirrors them when the layout runs the
// other way. In a view 1000 wide with a reveal button of 60, the page starts at 60 from left to
// right and at 0 from right to left.
void AppShellView::place()
{
    const Qt::LayoutDirection direction = layoutDirection();
    const QRect all = rect();
    const auto visual = [&](const QRect& logical) {
        return QStyle::visualRect(direction, all, logical);
    };
    const int w = all.width();
    const int h = all.height();
    switch (m_layout) {
    case ShellLayout::bottomBar: {
        const int navHeight = m_bottomNav->height();
        m_body->setGeometry(0, 0, w, qMax(0, h - navHeight));
        m_bottomNav->setGeometry(0, h - navHeight, w, navHeight);
        break;
    }
    case ShellLayout::revealButton: {
        const int revealWidth = m_reveal->sizeHint().width();
        m_reveal->setGeometry(visual(QRect(0, 0, revealWidth, h)));
        m_body->setGeometry(visual(QRect(revealWidth, 0, qMax(0, w - revealWidth), h)));
        break;
    }
    case ShellLayout::sidebar: {
        // The page starts at the animated inset while the sidebar takes its own current width.
        // When the sidebar is wider than its reserved room it covers part of the page, which is
        // why it is raised.
        m_body->setGeometry(visual(QRect(m_inset, 0, qMax(0, w - m_inset), h)));
        m_sidebar->setGeometry(visual(QRect(kFloatMargin, kFloatMargin, m_sidebar->currentWidth(),
                                            qMax(0, h - 2 * kFloatMargin))));
        m_sidebar->raise();
        break;
    }
    case ShellLayout::bare:
        m_body->setGeometry(all);
        break;
    }
}

// Does nothing when the location is already the target or when there is no router to ask.
void AppShellView::goTo(const QString& path)
{
    const std::optional<QString> target = destinationTarget(m_location, path);
    if (!target)
        return;
    if (const auto router = m_container.read(routerProvider))
        router->go(*target);
}

// Changes only the stored setting. The listeners from the constructor bring the new value back and
// refresh the view. An expanded window flips the pin, as its sidebar cannot be put away.
void AppShellView::toggleRail()
{
    if (m_sizeClass == WindowSizeClass::expanded) {
        m_container.read(sidebarPinnedProvider.notifier()).setPinned(!m_pinnedSetting);
        return;
    }
    // The rail gives way to the reveal button for this kind of location.
    if (primaryLocation())
        m_container.read(railExpandedOnPrimaryProvider.notifier()).setExpanded(false);
    else
        m_container.read(railExpandedOnSubpageProvider.notifier()).setExpanded(false);
}

// The flag keeps a second press of the shortcut from opening another palette over the first. It is
// set before the task starts, so there is no gap between the check and the opening.
void AppShellView::openPalette()
{
    if (m_paletteOpen)
        return;
    m_paletteOpen = true;
    runDetached(runPalette());
}

QCoro::Task<> AppShellView::runPalette()
{
    try {
        const CommandPaletteOpener open = m_container.read(commandPaletteOpenerProvider);
        auto task = open(this, m_container);
        // Errors end in the empty handler, so a palette that fails to open still reaches the line
        // that clears the flag. Left set, it would make openPalette return at once from then on.
        co_await guarded(this, std::move(task));
    } catch (...) {
    }
    m_paletteOpen = false;
}

// Picks one of four images: the lockup when labels are shown or the bare icon when not, each in a
// plain and a dark-theme form. An image that cannot be loaded is replaced by an icon of the same
// height. The label is returned without a parent.
QWidget* AppShellView::makeLogo(bool labelsShown)
{
    const OrvaneTheme& theme = currentOrvaneTheme();
    const QString name = labelsShown
                             ? (theme.dark ? QStringLiteral("brand/horizontal-lockup-mono-192.png")
                                           : QStringLiteral("brand/horizontal-lockup-192.png"))
                             : (theme.dark ? QStringLiteral("brand/icon-only-mono-64.png")
                                           : QStringLiteral("brand/icon-only-64.png"));
    auto* logo = new QLabel;
    logo->setObjectName(kLogoImageKey);
    const QPixmap image =
        bundledPngAtHeight(assetBundlePath(m_container, name), kLogoHeight, devicePixelRatioF());
    logo->setPixmap(image.isNull() ? materialIcon(QStringLiteral("business_center_outlined"),
                                                  theme.scheme.primary, kLogoHeight)
                                         .pixmap(kLogoHeight)
                                   : image);
    return logo;
}

// ---- AppShell ----

AppShell::AppShell(ProviderContainer& container, const QString& location, QWidget* page,
                   const std::optional<QString>& invoiceType, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("app-shell"));
    m_view = new AppShellView(container, page);
    m_view->setLocation(location, invoiceType);
    m_radar = container.read(radarMonitorHostProvider);

    // Listening first keeps the auto-disposed lists alive for the shell's whole life.
    m_navigation = container.listen(
        shellNavigationProvider,
        [this](const auto&, const ShellNavigation& next) {
            m_view->setDestinations(next.rail, next.bottom);
            if (m_priceRadar == next.priceRadar)
                return;
            // The first call comes from within listen, before the radar host is built, so it only
            // records the value, which the build below then receives. Later calls pass a change on
            // through `update`, if the host has one.
            const bool first = !m_priceRadar;
            m_priceRadar = next.priceRadar;
            if (!first && m_radarHost && m_radar.update)
                m_radar.update(m_radarHost, next.priceRadar);
        },
        FireImmediately::yes);

    // Without a builder the view itself takes the host's place, and the recovery host below wraps
    // whichever it is.
    m_radarHost = m_radar.build ? m_radar.build(m_view, m_priceRadar.value_or(true)) : m_view;
    QWidget* outer = container.read(posRecoveryHostProvider)(m_radarHost);
    auto* layout = bareColumn(this);
    layout->addWidget(outer);
}

void AppShell::setLocation(const QString& location, const std::optional<QString>& invoiceType)
{
    m_view->setLocation(location, invoiceType);
}

// The container is captured by address and must outlive the returned route. The "type" query
// parameter is what the shell knows as the invoice type.
ShellRoute appShellRoute(ProviderContainer& container, std::vector<Route> routes)
{
    ShellRoute shell;
    shell.build = [c = &container](QWidget* navigator, const RouteState& state) -> QWidget* {
        return new AppShell(*c, state.path, navigator, state.query(QStringLiteral("type")));
    };
    // Moving between places hands the existing shell a new location, so its sidebar, focus and
    // listeners live on.
    shell.update = [](QWidget* frame, const RouteState& state) {
        if (auto* appShell = qobject_cast<AppShell*>(frame))
            appShell->setLocation(state.path, state.query(QStringLiteral("type")));
    };
    shell.routes = std::move(routes);
    // Every place any navigation surface may show, whichever a user sees.
    for (const Place place :
         {Place::home, Place::sales, Place::purchases, Place::products, Place::parties,
          Place::accounts, Place::cheques, Place::priceRadar, Place::settings})
        shell.places << navigationPlace(place).path;
    return shell;
}

} // namespace orvane
