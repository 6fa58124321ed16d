/*
 * Builds the account menu shown from a round tool button and carries out the choice made in it.
 * When clicked, the button gathers the current preferences, portal account count, card terminal
 * and update state, and a free function turns them into an ordered list of entries. Each entry
 * becomes a menu action with a custom painted row. Triggering an action closes the menu and passes
 * the entry's value back to the button, which navigates, switches the view or asks to sign out.
 * The list is built afresh for each opening, so a change of state shows the next time the menu
 * opens.
 */
#include "widgets/account_menu_button.h"

#include "nav/routes.h"
#include "onboarding/switch_app_view.h"
#include "platform/router/router.h"
#include "platform/ui/detached.h"
#include "platform/ui/popup_placement.h"
#include "platform/ui/snack_bar_host.h"
#include "portal/portal_providers.h"
#include "pos_terminal/pos_terminal_providers.h"
#include "preferences/preferences_providers.h"
#include "preferences/prefs_access.h"
#include "preferences/user_preferences_controller.h"
#include "version/version_providers.h"
#include "widgets/kit/event_hook.h"
#include "widgets/material_icons.h"
#include "widgets/router_entry.h"
#include "widgets/theme_application.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QWidgetAction>

namespace orvane {
namespace {

constexpr int kButtonIconSize = 24;
constexpr int kButtonPadding = 8;
// Row height, icon size, gap and badge size are in Qt's logical pixels; the badge must stay
// smaller than the icon, because its position is the difference of the two.
constexpr int kItemHeight = 48;
constexpr int kItemIconSize = 24;
constexpr int kItemGap = 12;
constexpr int kItemBadgeSize = 8;

namespace value {
// These identifiers tie an entry to its branch in select(). A new entry needs a branch there too,
// since a value that matches none of them does nothing.
const QString switchView = QStringLiteral("switch-view");
const QString notifications = QStringLiteral("notifications");
const QString myAccounts = QStringLiteral("my-accounts");
const QString myProfile = QStringLiteral("my-profile");
const QString team = QStringLiteral("team");
const QString settings = QStringLiteral("settings");
const QString posTerminal = QStringLiteral("pos-terminal");
const QString appVersions = QStringLiteral("app-versions");
const QString signOut = QStringLiteral("sign-out");
} // namespace value

// The icon with, when asked, a dot in the error colour at its top end corner.
QPixmap entryIcon(const AccountMenuEntry& entry, const QColor& color, const QColor& badgeColor,
                  Qt::LayoutDirection direction)
{
    // Without a badge the plain icon is returned and no painter is opened on it.
    QPixmap pixmap = materialIcon(entry.icon, color, kItemIconSize).pixmap(kItemIconSize);
    if (!entry.badge)
        return pixmap;
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // With no pen the dot has no outline that would reach past its 8 by 8 rectangle and be cut off
    // at the pixmap's edge.
    painter.setPen(Qt::NoPen);
    painter.setBrush(badgeColor);
    // The end corner follows the reading direction: left to right gives x = 24 - 8 = 16, right to
    // left gives x = 0.
    const qreal x = direction == Qt::RightToLeft ? 0 : kItemIconSize - kItemBadgeSize;
    painter.drawEllipse(QRectF(x, 0, kItemBadgeSize, kItemBadgeSize));
    return pixmap;
}

// One row of the menu: icon, a gap of 12, the label. Clicking it triggers its action; the row
// under the pointer or the keyboard's highlight is tinted.
class AccountMenuRow : public QWidget
{
public:
    // The action takes ownership of the row through setDefaultWidget(), and the menu is the
    // action's parent, so both pointers are borrowed and stay valid while the row lives.
    AccountMenuRow(const AccountMenuEntry& entry, QWidgetAction* action, QMenu* menu)
        : m_action(action), m_menu(menu)
    {
        const OrvaneTheme& theme = currentOrvaneTheme();
        const QColor labelColor = entry.danger ? theme.scheme.error : theme.scheme.onSurface;
        const QColor iconColor = entry.danger ? theme.scheme.error : theme.scheme.onSurfaceVariant;
        setObjectName(entry.key);
        setFixedHeight(kItemHeight);
        setMinimumWidth(220);
        // Hover makes Qt repaint the row when the pointer enters or leaves, which paintEvent()
        // relies on to draw and clear the tint.
        setAttribute(Qt::WA_Hover);
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(entry.label);

        auto* row = new QHBoxLayout(this);
        const int inset = qRound(theme.tokens.spaceLg);
        row->setContentsMargins(inset, 0, inset, 0);
        row->setSpacing(kItemGap);

        auto* icon = new QLabel;
        icon->setObjectName(QStringLiteral("account-menu-icon"));
        icon->setFixedSize(kItemIconSize, kItemIconSize);
        // The direction comes from the menu because the row has no parent yet while it is being
        // constructed. The colours are fixed into the pixmap here, which is enough as rows are
        // rebuilt at each opening.
        icon->setPixmap(entryIcon(entry, iconColor, theme.scheme.error, menu->layoutDirection()));
        // Read by tests and assistive technology: whether the dot is shown.
        icon->setProperty("badge", entry.badge);
        row->addWidget(icon);

        auto* label = new QLabel(entry.label);
        label->setObjectName(QStringLiteral("account-menu-label"));
        label->setTextFormat(Qt::PlainText);
        label->setFont(theme.font(TextRole::bodyLarge));
        label->setStyleSheet(QStringLiteral("color: %1;").arg(labelColor.name()));
        // The stretch gives all spare width to the label, so the icon keeps its place at the start
        // of the row.
        row->addWidget(label, 1);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // Two separate sources can highlight a row: the pointer over the widget, and the menu's
        // active action, which arrow keys move without any pointer.
        if (!underMouse() && m_menu->activeAction() != m_action)
            return;
        QPainter painter(this);
        QColor tint = currentOrvaneTheme().scheme.onSurface;
        // At 8 percent opacity the menu's background shows through; the child labels are painted
        // after their parent, so the tint lies beneath icon and text.
        tint.setAlphaF(0.08);
        painter.fillRect(rect(), tint);
    }

    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // Pressing on the row and releasing outside it chooses nothing. Other mouse buttons are
        // ignored too.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            m_action->trigger();
    }

private:
    QWidgetAction* m_action;
    QMenu* m_menu;
};

} // namespace

// The order of the pushes is the order on screen. Profile, settings, versions and sign-out are
// unconditional, so with no preferences, no portal accounts, no terminal and no update the menu
// has 4 rows; with everything present it has 9.
std::vector<AccountMenuEntry> accountMenuEntries(const AccountMenuInputs& inputs)
{
    const auto& preferences = inputs.preferences;
    // Missing preferences count as no permission, so entries that need one stay hidden until
    // preferences are there.
    const auto granted = [&preferences](const QString& permission) {
        return preferences && preferences->can(permission);
    };
    std::vector<AccountMenuEntry> entries;
    if (preferences) {
        // The label names the view to go to, not the current one; select() derives its target from
        // the same comparison.
        const bool accounting = preferences->appView == AppView::accounting;
        entries.push_back({value::switchView, QStringLiteral("account-menu-switch-view"),
                           accounting ? QStringLiteral("رفتن به نمای کسب‌وکار")
                                      : QStringLiteral("رفتن به نمای حسابداری"),
                           QStringLiteral("swap_horiz")});
    }
    if (granted(permissions::kReportsView))
        entries.push_back({value::notifications, QStringLiteral("account-menu-notifications"),
                           QStringLiteral("اعلان‌ها"),
                           QStringLiteral("notifications_outlined")});
    if (inputs.portalAccountCount > 0)
        entries.push_back({value::myAccounts, QStringLiteral("account-menu-my-accounts"),
                           QStringLiteral("حساب‌های من"),
                           QStringLiteral("account_balance_wallet_outlined")});
    entries.push_back({value::myProfile, QStringLiteral("account-menu-profile"),
                       QStringLiteral("حساب کاربری من"),
                       QStringLiteral("manage_accounts_outlined")});
    if (granted(permissions::kTeamManage))
        entries.push_back({value::team, QStringLiteral("account-menu-team"),
                           QStringLiteral("همکاران"), QStringLiteral("groups_outlined")});
    entries.push_back({value::settings, QStringLiteral("account-menu-settings"),
                       QStringLiteral("تنظیمات"), QStringLiteral("settings_outlined")});
    if (inputs.cardTerminal)
        entries.push_back({value::posTerminal, QStringLiteral("account-menu-pos-terminal"),
                           QStringLiteral("کارت‌خوان"),
                           QStringLiteral("credit_card_outlined")});
    AccountMenuEntry versions{
        value::appVersions, QStringLiteral("account-menu-app-versions"),
        inputs.updateAvailable
            ? QStringLiteral("دانلود و نسخه‌ها (نسخه‌ی جدید)")
            : QStringLiteral("دانلود و نسخه‌ها"),
        QStringLiteral("devices_outlined")};
    // An available update changes both the label and the badge, so the notice does not depend on
    // the dot alone.
    versions.badge = inputs.updateAvailable;
    entries.push_back(versions);
    AccountMenuEntry signOut{value::signOut, QStringLiteral("account-menu-sign-out"),
                             QStringLiteral("خروج"), QStringLiteral("logout")};
    // This flag makes the row draw its icon and label in the error colour.
    signOut.danger = true;
    entries.push_back(signOut);
    return entries;
}

AccountMenuButton::AccountMenuButton(ProviderContainer& container, QWidget* parent)
    : QToolButton(parent), m_container(container)
{
    setObjectName(kObjectName);
    setToolTip(kTooltip);
    setAccessibleName(kTooltip);
    setIconSize(QSize(kButtonIconSize, kButtonIconSize));
    setAutoRaise(true);
    setCursor(Qt::PointingHandCursor);
    setStyleSheet(QStringLiteral("QToolButton { padding: %1px; }").arg(kButtonPadding));
    // The menu opens with popup(): QToolButton's own menu would run a nested event loop.
    connect(this, &QToolButton::clicked, this, &AccountMenuButton::openMenu);

    // Firing immediately fills m_preferences during construction, so the first opening does not
    // have to wait for a change.
    m_preferencesSubscription = m_container.listen(
        userPreferencesControllerProvider,
        [this](const auto&, const UserPreferencesState& state) {
            m_preferences = preferencesIn(state);
        },
        FireImmediately::yes);
    // The callback is empty because nothing on the button depends on the count; currentInputs()
    // reads it when the menu opens.
    m_portalSubscription =
        m_container.listen(portalAccountCountProvider, [](const auto&, const auto&) {});
    refreshIcon();
    // The icon's colour is part of its pixmap, so a palette change needs a newly made icon.
    onPaletteChange(this, [this] { refreshIcon(); });
}

AccountMenuInputs AccountMenuButton::currentInputs() const
{
    AccountMenuInputs inputs;
    inputs.preferences = m_preferences;
    const AsyncValue<int> count = m_container.read(portalAccountCountProvider);
    // The value is taken only once it has loaded without error; otherwise the count keeps its
    // default from AccountMenuInputs.
    if (!count.isLoading() && !count.hasError())
        inputs.portalAccountCount = count.value();
    const AsyncValue<bool> terminal = m_container.read(smartPosAvailableProvider);
    // The order matters: the short circuit keeps value() from being called while loading or after
    // an error, and both cases count as no terminal.
    inputs.cardTerminal = !terminal.isLoading() && !terminal.hasError() && terminal.value();
    inputs.updateAvailable = m_container.read(updateAvailableProvider);
    return inputs;
}

void AccountMenuButton::openMenu()
{
    // A menu left from an earlier click is removed before the new one is made.
    delete m_menu;
    m_menu = new QMenu(this);
    m_menu->setObjectName(kMenuObjectName);
    m_menu->setAttribute(Qt::WA_DeleteOnClose);
    // The handlers below capture this local pointer, so each stays bound to its own menu even when
    // m_menu later points to another.
    QMenu* menu = m_menu;
    for (const AccountMenuEntry& entry : accountMenuEntries(currentInputs())) {
        auto* action = new QWidgetAction(menu);
        action->setObjectName(entry.key);
        action->setText(entry.label);
        action->setDefaultWidget(new AccountMenuRow(entry, action, menu));
        // The value is copied into the handler because the list of entries is gone once this
        // function returns.
        connect(action, &QAction::triggered, this, [this, menu, value = entry.value] {
            // Closing first takes the popup away before a page or dialog appears. Deletion on
            // close is deferred by Qt, so this handler can still finish.
            menu->close();
            select(value);
        });
        menu->addAction(action);
    }
    // The keyboard's highlight moves over the rows.
    connect(menu, &QMenu::hovered, menu, [menu] {
        // Each row is repainted, not just the newly highlighted one, so that the row losing the
        // highlight also drops its tint.
        for (QAction* action : menu->actions())
            if (auto* widgetAction = qobject_cast<QWidgetAction*>(action))
                if (QWidget* row = widgetAction->defaultWidget())
                    row->update();
    });
    // Below the button, inside the window whichever edge of it the button sits at.
    popupBelow(menu, this);
}

void AccountMenuButton::select(const QString& selected)
{
    const auto push = [this](const QString& location) {
        // Going back returns here; nobody waits for the page's result.
        m_container.read(routerProvider)->push(location);
    };
    if (selected == value::switchView) {
        // The view is judged at the time of the choice. Without preferences this is false, and the
        // accounting view is requested.
        const bool accounting = m_preferences && m_preferences->appView == AppView::accounting;
        // The host is taken now: the menu's page may be gone when the answer comes.
        const QPointer<SnackBarHost> host(SnackBarHost::of(this));
        // Captures only the guarded host and not the button, so a late message is dropped quietly
        // if the host has been destroyed.
        ShowMessage show = [host](const QString& message) {
            if (host)
                host->show(SnackBar{.text = message});
        };
        auto task = switchAppView(m_container, accounting ? AppView::business : AppView::accounting,
                                  std::move(show));
        runDetached(std::move(task));
    } else if (selected == value::notifications) {
        push(routes::kNotifications);
    } else if (selected == value::myAccounts) {
        push(routes::kMyAccounts);
    } else if (selected == value::myProfile) {
        push(routes::kAccount);
    } else if (selected == value::team) {
        push(routes::kTeam);
    } else if (selected == value::settings) {
        // The one destination opened with go() instead of push().
        m_container.read(routerProvider)->go(routes::kSettingsInvoicing);
    } else if (selected == value::posTerminal) {
        push(routes::kSettingsPosTerminal);
    } else if (selected == value::appVersions) {
        push(routes::kSettingsAppVersions);
    } else if (selected == value::signOut) {
        // The question runs detached, so this function returns without waiting for the answer.
        runDetached(askToSignOut(this, m_container));
    }
}

void AccountMenuButton::refreshIcon()
{
    setIcon(materialIcon(QStringLiteral("account_circle_outlined"),
                         currentOrvaneTheme().scheme.onSurfaceVariant, kButtonIconSize));
}

} // namespace orvane
