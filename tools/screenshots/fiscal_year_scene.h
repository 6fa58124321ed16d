/*
 * Signs in as the market's owner and puts up one of two pages, then pairs each picture's name with
 * the steps that bring the page to the wanted state. The constructor's flag picks the page, and
 * the entry's prepare function runs on the finished scene. Entries with the flag off begin with
 * loaded(), which names a card of the fiscal year page, so the hub's entry names its own chart
 * instead.
 */
#pragma once

// The supermarket's fiscal year (the page, its edit sheet and its close dialog) and the accounts
// destination's hub in the accounting view.

#include "features/accounting/accounts_home_page.h"
#include "features/accounting/fiscal_year_dialogs.h"
#include "features/accounting/fiscal_year_page.h"
#include "platform/ui/snack_bar_host.h"
#include "preferences/preferences_providers.h"
#include "preferences/user_preferences_controller.h"
#include "tools/screenshots/stand_in_scene.h"

#include <QCheckBox>

#include <functional>
#include <vector>

namespace orvane::screenshots {

class FiscalYearScene final : public StandInScene
{
public:
    explicit FiscalYearScene(bool hub)
        : StandInScene(standin::kMarketOwnerMobile, standin::kMarketOwnerPassword,
                       QStringLiteral("سوپرمارکت برادران رضایی"))
    {
        new SnackBarHost(this);
        if (hub) {
            // The view is switched before the hub page is built, so the page starts out under the
            // accounting view. The loaded preferences are copied and only appView changes; if they
            // are not loaded, nothing is set.
            auto& preferences = container().read(userPreferencesControllerProvider.notifier());
            const UserPreferencesState now = container().read(userPreferencesControllerProvider);
            if (const auto* loaded = std::get_if<UserPreferencesLoaded>(&now)) {
                UserPreferences accounting = loaded->preferences;
                accounting.appView = AppView::accounting;
                preferences.setState(UserPreferencesLoaded{accounting});
            }
            layout()->addWidget(new AccountsHomePage(container()));
        } else {
            layout()->addWidget(new FiscalYearPage(container()));
        }
    }

    // The cast is unchecked: the widget must really be a FiscalYearScene.
    static FiscalYearScene& of(QWidget* scene) { return *static_cast<FiscalYearScene*>(scene); }

    void loaded() { shown(FiscalYearPage::kCurrentCardKey); }
};

struct FiscalYearSceneEntry
{
    QString name;
    bool hub;
    std::function<void(FiscalYearScene&)> prepare;
};

inline std::vector<FiscalYearSceneEntry> fiscalYearScenes()
{
    return {{QStringLiteral("fiscal-year"), false, [](FiscalYearScene& scene) { scene.loaded(); }},
            {QStringLiteral("fiscal-year-edit"), false,
             [](FiscalYearScene& scene) {
                 scene.loaded();
                 scene.click(FiscalYearPage::kEditKey);
                 scene.coverWithSheet();
             }},
            {QStringLiteral("fiscal-year-close"), false,
             [](FiscalYearScene& scene) {
                 scene.loaded();
                 scene.click(FiscalYearPage::kCloseKey);
                 // The condition never holds, so only the limit ends this wait.
                 StandInScene::wait([] { return false; }, 300);
                 // The box is looked for under each top-level widget, because a dialog is a window
                 // of its own. Windows without the box are passed over.
                 for (QWidget* top : QApplication::topLevelWidgets())
                     if (auto* box =
                             top->findChild<QCheckBox*>(FiscalYearCloseDialog::kAcknowledgeKey))
                         box->setChecked(true);
                 scene.coverWithSheet();
             }},
            {QStringLiteral("accounts-hub"), true,
             [](FiscalYearScene& scene) { scene.shown(QStringLiteral("hub-chart")); }}};
}

} // namespace orvane::screenshots
