/*
 * Shows one of three pages, and the page also decides the sign-in: the wizard uses the demo shop,
 * the other two the supermarket's owner. For the wizard the server is first taken through the
 * earlier steps and the page is built after that, so it opens on that progress. loaded() then
 * waits for a sign of readiness that differs by page and scrolls the wizard to its card.
 * scrollToEnd() is for the customer-message page alone, whose form it looks up.
 */
#pragma once

// The tax-system overview of the demo supermarket (live, with invoices to look at), the settings
// wizard of the demo shop taken as far as each step and scrolled to that step's card, and the
// customer-message page of the supermarket with its statistics.

#include "features/mudian/mudian_overview_page.h"
#include "features/mudian/mudian_settings_page.h"
#include "features/thank_you/thank_you_settings_page.h"
#include "mudian/mudian_providers.h"
#include "mudian/mudian_repository.h"
#include "mudian/mudian_settings_controller.h"
#include "platform/ui/snack_bar_host.h"
#include "tools/screenshots/invoice_attachments_scene.h"
#include "tools/screenshots/stand_in_scene.h"

#include <QPlainTextEdit>
#include <QScrollArea>

#include <functional>
#include <vector>

namespace orvane::screenshots {

class MudianPagesScene final : public StandInScene
{
public:
    enum class Page { overview, wizard, thankYou };

    // `step`: the wizard's step scrolled to, with the steps before it done.
    MudianPagesScene(Page page, int step)
        : StandInScene(
              page == Page::wizard ? standin::kDemoMobile : standin::kMarketOwnerMobile,
              page == Page::wizard ? standin::kDemoPassword : standin::kMarketOwnerPassword,
              QString::fromUtf8(page == Page::wizard ? standin::kDemoShop : standin::kDemoMarket)),
          m_kind(page), m_step(step)
    {
        new SnackBarHost(this);
        switch (page) {
        case Page::overview:
            m_page = new MudianOverviewPage(container());
            break;
        case Page::wizard:
            walkTo(step);
            m_page = new MudianSettingsPage(container());
            break;
        case Page::thankYou:
            m_page = new ThankYouSettingsPage(container());
            break;
        }
        layout()->addWidget(m_page);
    }

    static MudianPagesScene& of(QWidget* scene) { return *static_cast<MudianPagesScene*>(scene); }

    void loaded()
    {
        switch (m_kind) {
        case Page::overview:
            // The counts widget being there is taken as the sign that the overview has its data.
            wait([this] { return m_page->findChild<QWidget*>(Counts::kKey) != nullptr; });
            break;
        case Page::wizard: {
            // The cast holds because the constructor builds a MudianSettingsPage for this kind.
            auto* wizard = static_cast<MudianSettingsPage*>(m_page);
            wait([&] { return wizard->controller()->state().settings.has_value(); });
            wait([] { return false; }, 100);
            // Step 3 is shown with sample text in the certificate field, not yet uploaded.
            // walkTo() uploads only for steps above 3, so the server has no certificate from it at
            // this point.
            if (m_step == 3)
                if (auto* field =
                        wizard->findChild<QPlainTextEdit*>(MudianSettingsPage::kCertificateKey))
                    field->setPlainText(QStringLiteral("-----BEGIN CERTIFICATE-----\n"
                                                       "MIIDdzCCAl+gAwIBAgIEbF0e1DANBgkqhkiG9w0B\n"
                                                       "-----END CERTIFICATE-----"));
            // The list scrolled to the step's card, from the top for the first.
            wait([] { return false; }, 100);
            // The text is in and the pause is over before this scroll, so the card's place is
            // settled. The 16 is the vertical margin kept around the card.
            if (m_step > 1)
                if (auto* card =
                        wizard->findChild<QWidget*>(MudianSettingsPage::stepCardKey(m_step)))
                    wizard->scrollArea()->ensureWidgetVisible(card, 0, 16);
            break;
        }
        case Page::thankYou:
            wait([this] {
                // The form has to be visible and not merely exist, since it can be found while
                // still hidden.
                QWidget* form = m_page->findChild<QWidget*>(ThankYouSettingsPage::kFormKey);
                return form && form->isVisible();
            });
            break;
        }
        wait([] { return false; }, 200);
    }

    // The thank-you page scrolled down to its statistics.
    void scrollToEnd()
    {
        // The save button is the target, brought into view with a vertical margin of 16. The form
        // is looked up as a QScrollArea here because it has to scroll.
        if (auto* form = m_page->findChild<QScrollArea*>(ThankYouSettingsPage::kFormKey))
            form->ensureWidgetVisible(m_page->findChild<QWidget*>(ThankYouSettingsPage::kSaveKey),
                                      0, 16);
        wait([] { return false; }, 200);
    }

private:
    // The server taken through the steps before `step`.
    void walkTo(int step)
    {
        // Each call is settled before the next one starts, so the server gets them in the order of
        // the steps.
        MudianRepository& mudian = *container().read(mudianRepositoryProvider);
        // Step 1 changes nothing. Steps 2 and 3 both run the settings and the key, and steps 4 and
        // 5 add the certificate and the connection check. Within each pair the server is left in
        // the same state, and the scenes differ in what loaded() does.
        if (step > 1)
            settled(mudian.updateSettings(std::nullopt, std::nullopt, QStringLiteral("A11216"),
                                          QStringLiteral("41111111111")));
        if (step > 1)
            settled(mudian.createKey(QStringLiteral("10101010101"),
                                     QStringLiteral("فروشگاه دیجیتال آرین")));
        if (step > 3)
            settled(mudian.uploadCertificate(std::nullopt, true));
        if (step > 3)
            settled(mudian.checkConnection());
    }

    // Tells which page m_page points to; loaded() depends on it for its cast.
    Page m_kind;
    int m_step;
    QWidget* m_page = nullptr;
};

struct MudianPagesSceneEntry
{
    QString name;
    MudianPagesScene::Page page;
    // Read for the wizard only; the other pages take no notice of it.
    int step = 1;
    // Empty by default, so it has to be tested before it is called.
    std::function<void(MudianPagesScene&)> then{};
};

inline std::vector<MudianPagesSceneEntry> mudianPagesScenes()
{
    using Page = MudianPagesScene::Page;
    std::vector<MudianPagesSceneEntry> scenes{
        {QStringLiteral("mudian-overview"), Page::overview},
        {QStringLiteral("thank-you-settings"), Page::thankYou},
        {QStringLiteral("thank-you-settings-stats"), Page::thankYou, 1,
         [](MudianPagesScene& scene) { scene.scrollToEnd(); }},
    };
    // Gives five entries, from mudian-wizard-step-1 to mudian-wizard-step-5, each with `then` left
    // empty.
    for (int step = 1; step <= 5; ++step)
        scenes.push_back({QStringLiteral("mudian-wizard-step-%1").arg(step), Page::wizard, step});
    return scenes;
}

} // namespace orvane::screenshots
