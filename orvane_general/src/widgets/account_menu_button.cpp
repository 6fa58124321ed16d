#include "widgets/account_menu_button.h"

#include "nav/routes.h"
#include "notifications/sign_out.h"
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
#include "widgets/catalog_question.h"
#include "widgets/kit/event_hook.h"
#include "widgets/kit/menu_action_row.h"
#include "widgets/material_icons.h"
#include "widgets/router_entry.h"
#include "widgets/theme_application.h"

#include <QEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QWidgetAction>

namespace orvane {
namespace {

constexpr int kButtonPadding = 8;
constexpr int kItemBadgeSize = 8;

namespace value {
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
    QPixmap pixmap =
        materialIcon(entry.icon, color, MenuActionRow::kIconSize).pixmap(MenuActionRow::kIconSize);
    if (!entry.badge)
        return pixmap;
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(badgeColor);
    const qreal x = direction == Qt::RightToLeft ? 0 : MenuActionRow::kIconSize - kItemBadgeSize;
    painter.drawEllipse(QRectF(x, 0, kItemBadgeSize, kItemBadgeSize));
    return pixmap;
}

// One row of the menu: icon and label; the keyboard's highlight tints it too.
class AccountMenuRow : public MenuActionRow
{
public:
    AccountMenuRow(const AccountMenuEntry& entry, QWidgetAction* action, QMenu* menu)
        : MenuActionRow(action, entry.key, entry.label, 220,
                        qRound(currentOrvaneTheme().tokens.spaceLg)),
          m_menu(menu)
    {
        const OrvaneTheme& theme = currentOrvaneTheme();
        const QColor labelColor = entry.danger ? theme.scheme.error : theme.scheme.onSurface;
        const QColor iconColor = entry.danger ? theme.scheme.error : theme.scheme.onSurfaceVariant;
        QLabel* icon =
            addIcon(entryIcon(entry, iconColor, theme.scheme.error, menu->layoutDirection()),
                    QStringLiteral("account-menu-icon"));
        // Read by tests and assistive technology: whether the dot is shown.
        icon->setProperty("badge", entry.badge);
        addLabel(entry.label, QStringLiteral("account-menu-label"), labelColor, false);
    }

protected:
    bool highlighted() const override { return m_menu->activeAction() == action(); }

private:
    QMenu* m_menu;
};

} // namespace

std::vector<AccountMenuEntry> accountMenuEntries(const AccountMenuInputs& inputs)
{
    const auto& preferences = inputs.preferences;
    const auto granted = [&preferences](const QString& permission) {
        return preferences && preferences->can(permission);
    };
    std::vector<AccountMenuEntry> entries;
    if (preferences) {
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
    versions.badge = inputs.updateAvailable;
    entries.push_back(versions);
    AccountMenuEntry signOut{value::signOut, QStringLiteral("account-menu-sign-out"),
                             QStringLiteral("خروج"), QStringLiteral("logout")};
    signOut.danger = true;
    entries.push_back(signOut);
    return entries;
}

AccountMenuButton::AccountMenuButton(ProviderContainer& container, QWidget* parent)
    : QToolButton(parent), m_container(container)
{
    setUpMenuButton(this, kObjectName, kTooltip);
    setCursor(Qt::PointingHandCursor);
    setStyleSheet(QStringLiteral("QToolButton { padding: %1px; }").arg(kButtonPadding));
    // The menu opens with popup(): QToolButton's own menu would run a nested event loop.
    connect(this, &QToolButton::clicked, this, &AccountMenuButton::openMenu);

    m_preferencesSubscription = m_container.listen(
        userPreferencesControllerProvider,
        [this](const auto&, const UserPreferencesState& state) {
            m_preferences = preferencesIn(state);
        },
        FireImmediately::yes);
    m_portalSubscription =
        m_container.listen(portalAccountCountProvider, [](const auto&, const auto&) {});
    refreshIcon();
    onPaletteChange(this, [this] { refreshIcon(); });
}

AccountMenuInputs AccountMenuButton::currentInputs() const
{
    AccountMenuInputs inputs;
    inputs.preferences = m_preferences;
    const AsyncValue<int> count = m_container.read(portalAccountCountProvider);
    if (!count.isLoading() && !count.hasError())
        inputs.portalAccountCount = count.value();
    const AsyncValue<bool> terminal = m_container.read(smartPosAvailableProvider);
    inputs.cardTerminal = !terminal.isLoading() && !terminal.hasError() && terminal.value();
    inputs.updateAvailable = m_container.read(updateAvailableProvider);
    return inputs;
}

void AccountMenuButton::openMenu()
{
    delete m_menu;
    m_menu = new QMenu(this);
    m_menu->setObjectName(kMenuObjectName);
    m_menu->setAttribute(Qt::WA_DeleteOnClose);
    QMenu* menu = m_menu;
    for (const AccountMenuEntry& entry : accountMenuEntries(currentInputs())) {
        auto* action = new QWidgetAction(menu);
        action->setObjectName(entry.key);
        action->setText(entry.label);
        action->setDefaultWidget(new AccountMenuRow(entry, action, menu));
        connect(action, &QAction::triggered, this, [this, menu, value = entry.value] {
            menu->close();
            select(value);
        });
        menu->addAction(action);
    }
    // The keyboard's highlight moves over the rows.
    connect(menu, &QMenu::hovered, menu, [menu] {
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
        const bool accounting = m_preferences && m_preferences->appView == AppView::accounting;
        // The host is taken now: the menu's page may be gone when the answer comes.
        const QPointer<SnackBarHost> host(SnackBarHost::of(this));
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
        m_container.read(routerProvider)->go(routes::kSettingsInvoicing);
    } else if (selected == value::posTerminal) {
        push(routes::kSettingsPosTerminal);
    } else if (selected == value::appVersions) {
        push(routes::kSettingsAppVersions);
    } else if (selected == value::signOut) {
        runDetached(confirmSignOut());
    }
}

QCoro::Task<> AccountMenuButton::confirmSignOut()
{
    // Only the container is used after the dialog: the button may be gone by then, the decision
    // still stands.
    ProviderContainer& container = m_container;
    // Signing out ends the session: the shared question keeps «انصراف» as what Enter presses.
    auto question = askCatalogQuestion(this, CatalogQuestion{.objectName = kDialogObjectName,
                                                             .title = kDialogTitle,
                                                             .message = kDialogText,
                                                             .noText = kCancelLabel,
                                                             .noKey = kCancelObjectName,
                                                             .yesText = kConfirmLabel,
                                                             .yesKey = kConfirmObjectName,
                                                             .yesFilled = true,
                                                             .yesDanger = true,
                                                             .destructive = true});
    const std::optional<bool> answer = co_await std::move(question);
    if (answer != true)
        co_return;
    auto signingOut = signOut(container);
    co_await std::move(signingOut);
}

void AccountMenuButton::refreshIcon()
{
    setIcon(materialIcon(QStringLiteral("account_circle_outlined"),
                         currentOrvaneTheme().scheme.onSurfaceVariant, kMenuButtonIconSize));
}

} // namespace orvane
