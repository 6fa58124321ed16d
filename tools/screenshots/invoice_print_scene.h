/*
 * Opens the print page on a numbered sales invoice and brings it into the state each picture
 * needs. The constructor finds the invoice and makes the page for it. showSize() picks a paper
 * size through the page's own button and waits until the controller is ready, and showShareSheet()
 * uses it before following the page's link button to the share sheet. That sheet is a separate
 * dialog, so its image is copied onto the scene at the end.
 */
#pragma once

// The print page of an issued sales invoice of the demo supermarket on each paper size, and its
// share sheet with two links.

#include "features/printing/invoice_print_page.h"
#include "features/printing/invoice_share_sheet.h"
#include "invoicing/invoice_print_controller.h"
#include "invoicing/invoice_repository.h"
#include "invoicing/invoice_share_controller.h"
#include "invoicing/invoice_share_repository.h"
#include "invoicing/invoicing_providers.h"
#include "platform/ui/snack_bar_host.h"
#include "tools/screenshots/stand_in_scene.h"

#include <QAbstractButton>
#include <QDialog>
#include <QLabel>

#include <vector>

namespace orvane::screenshots {

class InvoicePrintScene final : public StandInScene
{
public:
    InvoicePrintScene()
        : StandInScene(standin::kMarketOwnerMobile, standin::kMarketOwnerPassword,
                       QStringLiteral("سوپرمارکت برادران رضایی"))
    {
        new SnackBarHost(this);
        InvoiceListQuery query;
        // The listing is not limited by type, so the loop below picks out the sales.
        query.anyType = true;
        const std::vector<Invoice> listed =
            settled(container().read(invoiceRepositoryProvider)->listInvoices(query))->data;
        // Takes the first sale that has a number and is neither cancelled nor a draft; once
        // m_invoiceId is set, the rest are passed over. It stays 0 when none fits.
        for (const Invoice& invoice : listed)
            if (!m_invoiceId && invoice.type == InvoiceType::sales && invoice.number &&
                invoice.status != InvoiceStatus::cancelled &&
                invoice.status != InvoiceStatus::draft)
                m_invoiceId = invoice.id;
        m_page = new InvoicePrintPage(container(), m_invoiceId);
        layout()->addWidget(m_page);
    }

    static InvoicePrintScene& of(QWidget* scene) { return *static_cast<InvoicePrintScene*>(scene); }

    void showSize(InvoicePaperSize size)
    {
        // The controller has no paper size at first; the button is clicked only once it has one.
        wait([this] { return m_page->controller().state().paperSize.has_value(); });
        if (auto* chip = m_page->findChild<QAbstractButton*>(InvoicePrintPage::sizeKey(size)))
            chip->click();
        // Both parts are needed: ready() alone could still hold for the size shown before the
        // click. If the size was already selected, this passes as soon as the page is ready.
        wait([this, size] {
            return m_page->controller().state().paperSize == size &&
                   m_page->controller().state().ready();
        });
        wait([] { return false; }, 300);
    }

    void showShareSheet()
    {
        InvoiceShareRepository& shares = *container().read(invoiceShareRepositoryProvider);
        // Both links are made before the sheet opens, so that it finds them when it loads.
        settled(shares.createShare(m_invoiceId, QByteArray("%PDF-1.4 first")));
        settled(shares.createShare(m_invoiceId, QByteArray("%PDF-1.4 second")));
        showSize(InvoicePaperSize::a4);
        // The link button is used directly when it is visible. Otherwise it is reached through the
        // "more" button, whose sheet has a button under the same key and must be open before that
        // can be clicked.
        if (auto* link = m_page->findChild<QAbstractButton*>(InvoicePrintPage::kLinkKey);
            link && link->isVisible())
            link->click();
        else if (auto* more = m_page->findChild<QAbstractButton*>(InvoicePrintPage::kMoreKey)) {
            more->click();
            wait([this] { return sheetButton(InvoicePrintPage::kLinkKey) != nullptr; });
            if (QAbstractButton* tile = sheetButton(InvoicePrintPage::kLinkKey))
                tile->click();
        }
        QDialog* overlay = nullptr;
        // Waits for a visible dialog whose share sheet has its list of links, not just for the
        // dialog. Capturing `overlay` by reference is fine because wait() returns before it goes
        // out of scope.
        wait([this, &overlay] {
            for (auto* barrier : findChildren<QDialog*>(QStringLiteral("modal-barrier")))
                if (auto* sheet = barrier->findChild<InvoiceShareSheet*>();
                    barrier->isVisible() && sheet && sheet->controller().state().shares)
                    overlay = barrier;
            return overlay != nullptr;
        });
        wait([] { return false; }, 300);
        if (overlay) {
            // Grabbing a widget leaves out separate windows such as this dialog, so its picture is
            // laid over the whole scene as a child label. If the wait ran out, there is no overlay
            // and nothing is added.
            auto* shot = new QLabel(this);
            shot->setPixmap(overlay->grab());
            shot->setGeometry(rect());
            shot->show();
        }
    }

private:
    // Dialogs share one object name and a closed one may still exist as a child, so only a visible
    // one counts. Returns null when none has the button.
    QAbstractButton* sheetButton(const QString& key) const
    {
        for (auto* barrier : findChildren<QDialog*>(QStringLiteral("modal-barrier")))
            if (auto* button = barrier->findChild<QAbstractButton*>(key);
                barrier->isVisible() && button)
                return button;
        return nullptr;
    }

    // 0 means that no suitable invoice was found.
    qint64 m_invoiceId = 0;
    InvoicePrintPage* m_page = nullptr;
};

// Unlike a callback on a plain widget, prepare takes the scene's own type, so no cast is needed.
struct InvoicePrintSceneEntry
{
    QString name;
    std::function<void(InvoicePrintScene&)> prepare;
};

inline std::vector<InvoicePrintSceneEntry> invoicePrintScenes()
{
    return {{QStringLiteral("invoice-print-a4"),
             [](InvoicePrintScene& scene) { scene.showSize(InvoicePaperSize::a4); }},
            {QStringLiteral("invoice-print-a5"),
             [](InvoicePrintScene& scene) { scene.showSize(InvoicePaperSize::a5); }},
            {QStringLiteral("invoice-print-thermal80"),
             [](InvoicePrintScene& scene) { scene.showSize(InvoicePaperSize::thermal80); }},
            {QStringLiteral("invoice-share-sheet"),
             [](InvoicePrintScene& scene) { scene.showShareSheet(); }}};
}

} // namespace orvane::screenshots
