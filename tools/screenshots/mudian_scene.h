/*
 * Picks invoices by their tax-system status and stacks one status card for each in a scrolling
 * column. The constructor goes through two invoice types and four statuses in a fixed order, so
 * the order of the cards does not follow the order of the server's list. openRules() works on the
 * finished column and opens the rules sheet over it. Both entries use the same scene and differ
 * only in the prepare step.
 */
#pragma once

// The tax-system card of the demo supermarket's sales, which send to the tax system: queued,
// rejected with a problem (its history open), sent and waiting, confirmed with a warning (open),
// and a confirmed return; then the rules sheet opened from the first card.

#include "features/mudian/mudian_status_card.h"
#include "invoicing/invoice_repository.h"
#include "invoicing/invoicing_providers.h"
#include "platform/ui/snack_bar_host.h"
#include "tools/screenshots/invoice_attachments_scene.h"
#include "tools/screenshots/stand_in_scene.h"

#include <QScrollArea>

#include <functional>
#include <vector>

namespace orvane::screenshots {

class MudianScene final : public StandInScene
{
public:
    MudianScene()
        : StandInScene(standin::kMarketOwnerMobile, standin::kMarketOwnerPassword,
                       QStringLiteral("سوپرمارکت برادران رضایی"))
    {
        new SnackBarHost(this);
        InvoiceRepository& invoices = *container().read(invoiceRepositoryProvider);
        auto* body = new QWidget;
        auto* column = new QVBoxLayout(body);
        column->setContentsMargins(16, 16, 16, 16);
        column->setSpacing(16);
        for (const InvoiceType type : {InvoiceType::sales, InvoiceType::salesReturn}) {
            InvoiceListQuery query;
            query.type = type;
            const std::optional<InvoicePage> page = settled(invoices.listInvoices(query));
            // A type whose list could not be read adds no cards, and the other type is still
            // shown.
            if (!page)
                continue;
            // The statuses form the outer loop and the search stops at the first card, so there is
            // at most one card for a type and status, eight in all.
            for (const char* status : {"pending", "rejected", "sent", "confirmed"}) {
                for (const Invoice& invoice : page->data) {
                    // Invoices without tax-system data are passed over, and this test has to come
                    // before the status is read.
                    if (!invoice.mudian || invoice.mudian->status != QLatin1String(status))
                        continue;
                    // This decides for confirmed invoices only: a confirmed sale needs a warning
                    // or an issue to be shown, a confirmed return does not. A pending sale gets
                    // its card either way.
                    const bool worthOpening = !invoice.mudian->warnings.empty() ||
                                              !invoice.mudian->issues.empty() ||
                                              type == InvoiceType::salesReturn;
                    if (QLatin1String(status) == QLatin1String("confirmed") && !worthOpening)
                        continue;
                    auto* card = new MudianStatusCard(container(), invoice, {});
                    // Sections are found by type, so every expandable one in the card is opened,
                    // the history as well as the problems.
                    for (auto* section : card->findChildren<MudianExpandable*>())
                        section->setExpanded(true);
                    column->addWidget(card);
                    break;
                }
            }
        }
        column->addStretch();
        auto* scroll = new QScrollArea;
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidget(body);
        layout()->addWidget(scroll);
    }

    static MudianScene& of(QWidget* scene) { return *static_cast<MudianScene*>(scene); }

    void openRules()
    {
        click(MudianStatusCard::kRulesKey);
        // The pointer counts as true once the sheet exists, and only then is the sheet laid over
        // the scene.
        wait([this] { return findChild<QWidget*>(QStringLiteral("mudian-rules-sheet")); });
        coverWithSheet();
    }
};

struct MudianSceneEntry
{
    QString name;
    // Set in both entries, as an empty function body where there is nothing to do, so it can be
    // called without a test.
    std::function<void(QWidget*)> prepare;
};

inline std::vector<MudianSceneEntry> mudianScenes()
{
    return {
        {QStringLiteral("mudian-status-cards"), [](QWidget*) {}},
        {QStringLiteral("mudian-rules-sheet"),
         [](QWidget* scene) { MudianScene::of(scene).openRules(); }},
    };
}

} // namespace orvane::screenshots
