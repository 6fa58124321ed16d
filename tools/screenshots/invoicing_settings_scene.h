/*
 * Opens the invoicing settings page on a chosen tab, in the accounting view or without switching
 * to it. The constructor brings the session into shape before the page exists: first the view
 * preference, if asked for, then the chart of accounts. loaded() waits for the page's own state,
 * and it belongs before an entry's `then`, which types into the page or clicks in it. Two of the
 * six entries have such a step.
 */
#pragma once

// The demo supermarket's invoicing settings, as its owner: every tab in the accounting view (the
// sales tab with a refused rate after a save was tried, the purchase tab with unsaved changes),
// and the general and cheque tabs in the business view.

#include "accounting/accounting_providers.h"
#include "accounting/chart_of_accounts_controller.h"
#include "features/invoicing/invoicing_settings_page.h"
#include "features/invoicing/invoicing_settings_tabs.h"
#include "invoicing/accounting_settings_page_state.h"
#include "platform/ui/snack_bar_host.h"
#include "preferences/user_preferences_controller.h"
#include "tools/screenshots/stand_in_scene.h"

#include <functional>
#include <vector>

namespace orvane::screenshots {

class InvoicingSettingsScene final : public StandInScene
{
public:
    InvoicingSettingsScene(int tab, bool accountingView)
        : StandInScene(standin::kMarketOwnerMobile, standin::kMarketOwnerPassword,
                       QStringLiteral("سوپرمارکت برادران رضایی")),
          m_tab(tab)
    {
        new SnackBarHost(this);
        if (accountingView) {
            PreferencesUpdate update;
            update.appView = AppView::accounting;
            // The lambda captures nothing and takes what it needs as parameters: a coroutine keeps
            // its parameters in its frame, while captures would go with the temporary lambda. The
            // container is still a reference and has to outlive the task.
            runDetached([](ProviderContainer& c, PreferencesUpdate u) -> QCoro::Task<> {
                // An exception ends here and does not leave the task. The wait below looks at the
                // preference itself and not at the outcome of this call.
                try {
                    co_await c.read(userPreferencesControllerProvider.notifier()).update(u);
                } catch (...) {
                }
            }(container(), update));
            wait([&] {
                const auto preferences =
                    container().read(userPreferencesControllerProvider.notifier()).preferences();
                // The preferences may not be there yet, so they are tested before the view is
                // read.
                return preferences && preferences->appView == AppView::accounting;
            });
        }
        // The callback is empty; the subscription is kept in m_chart for as long as the scene
        // lives.
        m_chart = container().listen(chartOfAccountsControllerProvider, [](auto&&...) {});
        wait([&] {
            return std::holds_alternative<ChartOfAccountsLoaded>(
                container().read(chartOfAccountsControllerProvider));
        });
        m_page = new AccountingSettingsPage(container(), tab, this);
        layout()->addWidget(m_page);
    }

    static InvoicingSettingsScene& of(QWidget* page)
    {
        return *static_cast<InvoicingSettingsScene*>(page);
    }

    void loaded()
    {
        wait([&] { return !m_page->state().loading(); });
        wait([] { return false; }, 200);
    }

    // Types a rate of 120, leaves for tab 0 and saves; the refusal brings the page back to tab 1,
    // where the rate is. Leaving first matters: on tab 1 the wait's condition would hold at once
    // and show nothing about the refusal.
    void refuseRate()
    {
        type(AccountingSettingsTabs::kVatRateKey, QStringLiteral("120"));
        m_page->selectTab(0);
        click(AccountingSettingsPage::kSubmitKey);
        wait([&] { return m_page->currentTab() == 1; });
    }

    // Changes a setting and does not save, so the page keeps a pending change.
    void changePurchases()
    {
        click(AccountingSettingsTabs::kAllocateKey);
        wait([] { return false; }, 100);
    }

private:
    int m_tab;
    AccountingSettingsPage* m_page = nullptr;
    Subscription m_chart;
};

struct InvoicingSettingsSceneEntry
{
    QString name;
    int tab;
    bool accountingView;
    // May be empty, and calling an empty std::function throws, so it has to be tested first.
    std::function<void(InvoicingSettingsScene&)> then;
};

inline std::vector<InvoicingSettingsSceneEntry> invoicingSettingsScenes()
{
    return {
        {QStringLiteral("invoicing-settings-general"), 0, false, {}},
        {QStringLiteral("invoicing-settings-sales"), 1, true,
         [](InvoicingSettingsScene& scene) { scene.refuseRate(); }},
        {QStringLiteral("invoicing-settings-cheque"), 2, true, {}},
        {QStringLiteral("invoicing-settings-cheque-notice"), 2, false, {}},
        {QStringLiteral("invoicing-settings-stock"), 3, true, {}},
        {QStringLiteral("invoicing-settings-purchase"), 4, true,
         [](InvoicingSettingsScene& scene) { scene.changePurchases(); }},
    };
}

} // namespace orvane::screenshots
