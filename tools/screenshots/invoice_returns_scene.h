#pragma once

// A new purchase return over the demo supermarket, signed in as its owner, before its supplier
// is chosen: the original-invoice box offers the pick, and a press on it only asks for the
// supplier.

#include "features/invoicing/invoice_form_page.h"
#include "features/invoicing/invoice_original_section.h"
#include "platform/ui/snack_bar_host.h"
#include "tools/screenshots/stand_in_scene.h"

#include <functional>
#include <vector>

namespace orvane::screenshots {

class InvoiceReturnPartyFirstScene final : public StandInScene
{
public:
    InvoiceReturnPartyFirstScene()
        : StandInScene(standin::kMarketOwnerMobile, standin::kMarketOwnerPassword,
                       QStringLiteral("سوپرمارکت برادران رضایی"))
    {
        new SnackBarHost(this);
        m_page = new InvoiceFormPage(container(), std::nullopt, InvoiceType::purchaseReturn,
                                     std::nullopt, this);
        layout()->addWidget(m_page);
    }

    static InvoiceReturnPartyFirstScene& of(QWidget* scene)
    {
        return *static_cast<InvoiceReturnPartyFirstScene*>(scene);
    }

    void pressPick()
    {
        wait([this] {
            return m_page->controller().state().settings == InvoiceSettingsLoad::loaded;
        });
        click(InvoiceOriginalSection::kPickKey);
        wait([] { return false; }, 300);
    }

private:
    InvoiceFormPage* m_page = nullptr;
};

struct InvoiceReturnsSceneEntry
{
    QString name;
    std::function<QWidget*()> build;
    std::function<void(QWidget*)> prepare;
};

inline std::vector<InvoiceReturnsSceneEntry> invoiceReturnsScenes()
{
    return {
        {QStringLiteral("invoice-return-party-first"),
         [] { return new InvoiceReturnPartyFirstScene; },
         [](QWidget* scene) { InvoiceReturnPartyFirstScene::of(scene).pressPick(); }},
    };
}

} // namespace orvane::screenshots
