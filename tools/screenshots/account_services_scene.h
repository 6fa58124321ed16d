/*
 * Signs in through StandInScene, puts one of three pages into the scene's layout, and lists named
 * pictures, each with its page and a step to run on it. The constructor leaves the page at rest;
 * the step then drives it by clicks and waits to the state the picture shows. Steps receive the
 * scene as a plain QWidget and cast it back, and they click widgets of one particular page, so a
 * step belongs with a scene built from its own entry's page.
 */
#pragma once

// The account services over the stand-in server, signed in as the demo user in the shop: the
// downloads page and the sheet that shows a sign-in code (waiting, then claimed by a device), the
// team page with a member added and its add form refused, and the notification settings.

#include "features/handoff/qr_login_approve_view.h"
#include "features/notifications/notification_settings_page.h"
#include "features/team/team_add_sheet.h"
#include "features/team/team_page.h"
#include "features/version/app_versions_page.h"
#include "handoff/handoff_providers.h"
#include "handoff/handoff_repository.h"
#include "platform/testing/sync_await.h"
#include "platform/ui/snack_bar_host.h"
#include "team/team_providers.h"
#include "team/team_repository.h"
#include "tools/screenshots/stand_in_scene.h"

#include <QLabel>

#include <functional>
#include <vector>

namespace orvane::screenshots {

class AccountServicesScene final : public StandInScene
{
public:
    enum class Page { versions, team, notifications };

    explicit AccountServicesScene(Page page)
        : StandInScene(standin::kDemoMobile, standin::kDemoPassword,
                       QString::fromUtf8(standin::kDemoShop))
    {
        new SnackBarHost(this);
        if (page == Page::team) {
            // A member besides the owner, so the list shows both kinds of card.
            const AuthState state = container().read(authControllerProvider);
            // The add is settled before TeamPage is built below, so the page cannot load its list
            // ahead of the new member. Without an active business nothing is added.
            if (const auto business = activeTenantIdOf(state))
                settle(container()
                           .read(teamRepositoryProvider)
                           ->add(*business, QStringLiteral("09125550101"),
                                 QStringLiteral("سارا کریمی"), QStringLiteral("first-pass-1"),
                                 QStringLiteral("seller")));
        }
        // Stays null for a Page value without a case, so a new value needs its own case before the
        // layout is given the widget.
        QWidget* shown = nullptr;
        switch (page) {
        case Page::versions:
            shown = new AppVersionsPage(container());
            break;
        case Page::team:
            shown = new TeamPage(container());
            break;
        case Page::notifications:
            shown = new NotificationSettingsPage(container());
            break;
        }
        layout()->addWidget(shown);
    }

    // The cast is unchecked: the widget must be an AccountServicesScene.
    static AccountServicesScene& of(QWidget* scene)
    {
        return *static_cast<AccountServicesScene*>(scene);
    }

    void showCode()
    {
        click(AppVersionsPage::kQrLoginButtonKey);
        // The condition never holds, so this waits out its whole limit and gives the sheet time to
        // open and fill.
        wait([] { return false; }, 600);
        coverWithSheet();
    }

    // Another device claims the code the sheet shows.
    void showClaim()
    {
        click(AppVersionsPage::kQrLoginButtonKey);
        QLabel* code = nullptr;
        // The label can exist before its code has arrived, so an empty text keeps the wait going.
        wait([&] {
            for (QWidget* top : QApplication::topLevelWidgets())
                if ((code = top->findChild<QLabel*>(QrLoginApproveView::kCodeTextKey)) &&
                    !code->text().isEmpty())
                    return true;
            return false;
        });
        if (code) {
            // A container of its own plays the second device against the same server. It lives
            // until the claim has settled. Spaces in the shown code are dropped first: "1234 5678"
            // would be sent as "12345678".
            auto device = std::make_unique<ProviderContainer>(
                testing::localScopeOverrides(QString::fromStdString(server().baseUrl())));
            settle(device->read(handoffRepositoryProvider)
                       ->qrClaim(code->text().remove(u' '), QStringLiteral("android")));
        }
        wait([] { return false; }, 2600);
        coverWithSheet();
    }

    void openAddRefused()
    {
        click(TeamPage::kAddKey);
        wait([] { return false; }, 300);
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* field = top->findChild<QLineEdit*>(TeamAddSheet::kMobileKey)) {
                // The number is the one the constructor has already added to the team; the form's
                // other fields stay untouched.
                field->setText(QStringLiteral("09125550101"));
                if (auto* save = top->findChild<QAbstractButton*>(TeamAddSheet::kSaveKey))
                    QTest::mouseClick(save, Qt::LeftButton);
            }
        wait([] { return false; }, 800);
        coverWithSheet();
    }

private:
    // Blocks until the task ends and drops its result, so the steps after it can count on the
    // request being over, though not on its success.
    template<typename T> static void settle(QCoro::Task<T> task)
    {
        try {
            testing::syncAwait(std::move(task));
        } catch (...) {
            // The picture shows whatever the server left.
        }
    }
};

struct AccountServicesSceneEntry
{
    QString name;
    AccountServicesScene::Page page;
    // Entries with nothing to do carry an empty lambda, not an empty std::function, which would
    // throw when called.
    std::function<void(QWidget*)> prepare;
};

inline std::vector<AccountServicesSceneEntry> accountServicesScenes()
{
    using Page = AccountServicesScene::Page;
    return {
        {QStringLiteral("app-versions"), Page::versions, [](QWidget*) {}},
        {QStringLiteral("qr-login-code"), Page::versions,
         [](QWidget* scene) { AccountServicesScene::of(scene).showCode(); }},
        {QStringLiteral("qr-login-claimed"), Page::versions,
         [](QWidget* scene) { AccountServicesScene::of(scene).showClaim(); }},
        {QStringLiteral("team"), Page::team, [](QWidget*) {}},
        {QStringLiteral("team-add-refused"), Page::team,
         [](QWidget* scene) { AccountServicesScene::of(scene).openAddRefused(); }},
        {QStringLiteral("notifications"), Page::notifications, [](QWidget*) {}},
    };
}

} // namespace orvane::screenshots
