/*
 * Finds an invoice that fits the wanted kind and opens its detail page. The constructor asks
 * pick() for an id, and for the revised kind pick() also changes the invoice on the server before
 * handing the id back. The page is built only after that, so it loads the invoice with its
 * revision. Call loaded() before taking the picture; if no invoice fitted there is no page, and
 * the scene stays empty.
 */
#pragma once

// The page of one invoice of the demo supermarket, signed in as its owner: an issued sale, a
// purchase with its attachments card, a sales return with the link to its sale, and a sale
// revised once, with its history.

#include "features/invoicing/invoice_detail_page.h"
#include "invoicing/invoice_detail_controller.h"
#include "invoicing/invoice_repository.h"
#include "invoicing/invoicing_providers.h"
#include "platform/ui/snack_bar_host.h"
#include "tools/screenshots/invoice_attachments_scene.h"
#include "tools/screenshots/stand_in_scene.h"

#include <functional>
#include <vector>

namespace orvane::screenshots {

class InvoiceDetailScene final : public StandInScene
{
public:
    enum class Kind { sale, purchase, salesReturn, revised };

    explicit InvoiceDetailScene(Kind kind)
        : StandInScene(standin::kMarketOwnerMobile, standin::kMarketOwnerPassword,
                       QStringLiteral("سوپرمارکت برادران رضایی"))
    {
        new SnackBarHost(this);
        const std::optional<qint64> id = pick(kind);
        if (!id)
            return;
        m_page = new InvoiceDetailPage(container(), *id, this);
        layout()->addWidget(m_page);
    }

    static InvoiceDetailScene& of(QWidget* scene)
    {
        return *static_cast<InvoiceDetailScene*>(scene);
    }

    void loaded()
    {
        // Without a page the condition holds at once, so an empty scene does not use up the time
        // limit.
        wait([this] { return !m_page || !m_page->state().loading; });
        wait([] { return false; }, 300);
    }

private:
    // Returns the first listed invoice that suits the kind, or nothing if the listing fails or
    // none does. The type is filtered by the query; status, lines and the link to an original are
    // checked here. Both sale and revised ask for sales, but revised goes on to edit the one it
    // finds.
    std::optional<qint64> pick(Kind kind)
    {
        InvoiceRepository& invoices = *container().read(invoiceRepositoryProvider);
        InvoiceListQuery query;
        query.type = kind == Kind::purchase      ? InvoiceType::purchase
                     : kind == Kind::salesReturn ? InvoiceType::salesReturn
                                                 : InvoiceType::sales;
        const std::optional<InvoicePage> page = settled(invoices.listInvoices(query));
        if (!page)
            return std::nullopt;
        for (const Invoice& invoice : page->data) {
            if (invoice.status == InvoiceStatus::draft || invoice.lines.empty())
                continue;
            // A return without its original would have no link to a sale to show.
            if (kind == Kind::salesReturn && !invoice.original)
                continue;
            if (kind != Kind::revised)
                return invoice.id;
            // The update needs the right to edit and a party id to send, so sales lacking either
            // are passed over.
            if (!invoice.canEdit || !invoice.party)
                continue;
            // One revision: a quantity more of the first line.
            std::vector<InvoiceLineInput> lines;
            // The lines are sent back as product, quantity and unit price. A line without a
            // product cannot be put this way, and it ends the whole search, not just this
            // invoice's turn.
            for (const InvoiceLine& line : invoice.lines) {
                if (!line.productId)
                    return std::nullopt;
                InvoiceLineInput input;
                input.productId = *line.productId;
                input.quantity = line.quantity;
                input.unitPrice = line.unitPrice;
                lines.push_back(input);
            }
            // There is a first line, as invoices without lines were skipped above. A quantity of 3
            // becomes 4 and the other lines stay as they were.
            lines.front().quantity += 1;
            // Settled before the id is returned, so the page is not opened while the update is
            // under way. Its result is not looked at.
            settled(invoices.updateInvoice(invoice.id, invoice.party->id, invoice.date.date(),
                                           std::nullopt, lines, {}));
            return invoice.id;
        }
        return std::nullopt;
    }

    InvoiceDetailPage* m_page = nullptr;
};

struct InvoiceDetailSceneEntry
{
    QString name;
    InvoiceDetailScene::Kind kind;
};

inline std::vector<InvoiceDetailSceneEntry> invoiceDetailScenes()
{
    using Kind = InvoiceDetailScene::Kind;
    return {{QStringLiteral("invoice-detail-sale"), Kind::sale},
            {QStringLiteral("invoice-detail-purchase"), Kind::purchase},
            {QStringLiteral("invoice-detail-return"), Kind::salesReturn},
            {QStringLiteral("invoice-detail-revised"), Kind::revised}};
}

} // namespace orvane::screenshots
