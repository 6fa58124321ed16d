#pragma once

// The frame around every page of a signed-in user with an active business: the navigation the
// user's permissions allow (a sidebar or a bottom bar by window width), the banners and the
// breadcrumb trail above the page, the command palette's shortcut, and the background hosts
// around everything.

#include "platform/providers/providers.h"
#include "platform/router/route.h"
#include "widgets/orvane_sidebar.h"
#include "widgets/responsive_layout.h"
#include "widgets/shell_hosts.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>
#include <vector>

class QShortcut;
class QToolButton;
class QVariantAnimation;

namespace orvane {

class OrvaneBottomNav;
class OrvaneBreadcrumbs;

// One fixed destination of the navigation.
struct ShellDestination
{
    QString path;
    QString icon;
    QString selectedIcon;
    QString label;

    OrvaneNavDestination navDestination() const { return {icon, selectedIcon, label}; }

    friend bool operator==(const ShellDestination&, const ShellDestination&) = default;
};

// "/home", "/invoices", "/purchases" (with "purchases.manage"), "/products", "/parties",
// "/accounts", "/cheques", "/price-radar" (with "pricing.manage"), "/settings/invoicing".
// "/accounts" is "حساب‌ها" in the accounting view, "صندوق و بانک" in the business
// view.
std::vector<ShellDestination> railDestinations(bool canPurchases, bool canPricing,
                                               bool accountingView);
// Always five: "/accounts", "/products", "/home" (the featured centre), "/invoices", then
// "/purchases" with "purchases.manage", else "/settings/invoicing". "/accounts" is "صندوق" in
// the business view.
std::vector<ShellDestination> bottomDestinations(bool canPurchases, bool accountingView);
inline constexpr int kFeaturedBottomIndex = 2;

// Both lists and the price radar monitor's flag, from the user's permissions and view.
struct ShellNavigation
{
    std::vector<ShellDestination> rail;
    std::vector<ShellDestination> bottom;
    bool priceRadar = true;

    friend bool operator==(const ShellNavigation&, const ShellNavigation&) = default;
};
ShellNavigation shellNavigationFor(bool canPurchases, bool canPricing, bool accountingView);

// Recomputed when the answers about "purchases.manage", "pricing.manage" or the view change;
// while the preferences load every answer is yes.
extern const Provider<ShellNavigation> shellNavigationProvider;

// The location (a path) is an invoice page and the invoice type is "purchase" or
// "purchase_return".
bool isPurchaseDocument(const QString& location, const std::optional<QString>& invoiceType);
// A purchase document matches "/purchases" and not "/invoices"; otherwise the location matches
// when it begins with the destination's path as plain text.
bool matches(const ShellDestination& destination, const QString& location,
             const std::optional<QString>& invoiceType);
// The first matching rail destination, or 0 ("/home").
int railSelectedIndex(const std::vector<ShellDestination>& rail, const QString& location,
                      const std::optional<QString>& invoiceType);
// The first matching bottom destination; else -1 when some rail destination matches (nothing
// highlighted), otherwise the featured "/home".
int selectedIndex(const std::vector<ShellDestination>& bottom,
                  const std::vector<ShellDestination>& rail, const QString& location,
                  const std::optional<QString>& invoiceType);
// Some rail destination matches.
bool isPrimaryLocation(const std::vector<ShellDestination>& rail, const QString& location,
                       const std::optional<QString>& invoiceType);
// Where a tap on the destination at `path` leads from `location`: nothing when already there
// (the path itself or the path followed by "/").
std::optional<QString> destinationTarget(const QString& location, const QString& path);

enum class ShellLayout {
    bottomBar,    // compact: the page above the bottom navigation
    revealButton, // medium with the rail hidden: the reveal button beside the page
    sidebar,      // medium with the rail shown, or expanded: the floating sidebar over the page
    bare,         // signed in without a chosen business: the page alone, since every
                  // destination would lead back to the business picker
};
ShellLayout shellLayoutFor(WindowSizeClass sizeClass, bool primaryLocation, bool railOnPrimary,
                           bool railOnSubpage);
// The page's inset at its start edge under the sidebar: 72 + 2 × 12, or 232 + 2 × 12 pinned.
int shellContentInset(bool pinned);

// The tonal menu button that brings a hidden rail back.
class RailRevealButton : public QWidget
{
    Q_OBJECT

public:
    static inline const QString kKey = QStringLiteral("rail-reveal-button");
    static inline const QString kTooltip = QStringLiteral("نمایش نوار ناوبری");
    static constexpr int kButtonSize = 40;

    explicit RailRevealButton(std::function<void()> onPressed, QWidget* parent = nullptr);

private:
    void refreshStyle();

    QToolButton* m_button = nullptr;
};

// The layout: by the window's width class, re-evaluated on every resize, the bottom navigation,
// the reveal button or the floating sidebar around the page with its banners and breadcrumbs.
// Tab and Shift+Tab go round the page, its banners and breadcrumbs and never into the sidebar:
// F6 takes the focus to the sidebar's current entry and back to the page.
class AppShellView : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kFloatMargin = 12;
    static constexpr int kInsetAnimationMs = 200;
    static inline const QString kInsetAnimationKey = QStringLiteral("shell-inset-animation");
    static inline const QString kBodyKey = QStringLiteral("shell-body");
    static inline const QString kLogoImageKey = QStringLiteral("sidebar-logo-image");
    static inline const QString kPinTooltip = QStringLiteral("ثابت نگه داشتن نوار ناوبری");
    static inline const QString kCollapseTooltip = QStringLiteral("جمع کردن نوار ناوبری");

    // `page` is the routed pages' navigator; the view owns it. The container must outlive it.
    AppShellView(ProviderContainer& container, QWidget* page, QWidget* parent = nullptr);
    ~AppShellView() override;

    void setLocation(const QString& location, const std::optional<QString>& invoiceType);
    void setDestinations(std::vector<ShellDestination> rail, std::vector<ShellDestination> bottom);

    ShellLayout currentLayout() const { return m_layout; }
    // The page's inset at its start edge now (during the animation, its current step).
    int contentInset() const { return m_inset; }
    // Ctrl+K and Meta+K open the command palette: only in the sidebar layout.
    bool paletteShortcutEnabled() const;
    // The page with its banners and breadcrumbs.
    QWidget* body() const { return m_body; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void refresh();
    void place();
    void setInset(int inset, bool animate);
    void goTo(const QString& path);
    void toggleRail();
    void openPalette();
    QCoro::Task<> runPalette();
    QWidget* makeLogo(bool labelsShown);
    bool primaryLocation() const;
    void keepFocusInPage(QWidget* old, QWidget* now);
    // The shown page: the navigator's current one.
    QWidget* currentPage() const;
    void focusPage();
    // F6: into the sidebar, or back to the page from it.
    void switchFocusPane();

    ProviderContainer& m_container;
    QString m_location;
    std::optional<QString> m_invoiceType;
    std::vector<ShellDestination> m_rail;
    std::vector<ShellDestination> m_bottom;

    bool m_pinnedSetting = false;
    bool m_railOnPrimary = true;
    bool m_railOnSubpage = false;
    WindowSizeClass m_sizeClass = WindowSizeClass::compact;
    ShellLayout m_layout = ShellLayout::bottomBar;
    int m_inset = 0;
    bool m_focusedOnce = false;
    bool m_paletteOpen = false;
    bool m_withoutBusiness = false;

    QWidget* m_body = nullptr;
    QWidget* m_page = nullptr; // the routed pages' navigator
    OrvaneBreadcrumbs* m_breadcrumbs = nullptr;
    OrvaneSidebar* m_sidebar = nullptr;
    OrvaneBottomNav* m_bottomNav = nullptr;
    RailRevealButton* m_reveal = nullptr;
    QShortcut* m_shortcut = nullptr;
    QShortcut* m_paneShortcut = nullptr;
    QVariantAnimation* m_insetAnimation = nullptr;
    std::vector<Subscription> m_subscriptions;
};

// What the shell route builds: the card terminal's host around the price radar's host around
// the layout, fed the location path, the navigator and the invoice type of the address.
class AppShell : public QWidget
{
    Q_OBJECT

public:
    AppShell(ProviderContainer& container, const QString& location, QWidget* page,
             const std::optional<QString>& invoiceType, QWidget* parent = nullptr);

    void setLocation(const QString& location, const std::optional<QString>& invoiceType);
    AppShellView* view() const { return m_view; }

private:
    AppShellView* m_view = nullptr;
    QPointer<QWidget> m_radarHost;
    FlaggedShellHostBuilder m_radar;
    std::optional<bool> m_priceRadar;
    Subscription m_navigation;
};

// The shell route: AppShell around `routes`, told every location shown inside it.
ShellRoute appShellRoute(ProviderContainer& container, std::vector<Route> routes);

} // namespace orvane
