/*
 * Builds a PDF with the program's own builders, then shows its first page as a picture on a grey
 * backdrop. The constructor gathers the data through blocking settled() calls and keeps the
 * finished PDF; render() only draws from it and runs again on each resize. Both kinds of document
 * start from the same sale found by issuedSale(): the invoice prints that sale, the statement
 * covers its customer. A failed step yields no bytes, and the scene then shows a short text in
 * place of the page.
 */
#pragma once

// The printed documents of the demo supermarket as a reader shows them: an issued sale on A4, A5
// and both receipt rolls, and a customer's whole statement, each page rendered from the PDF the
// program builds and fitted to the window.

#include "features/printing/pdf_reading.h"
#include "formatting/formatting_providers.h"
#include "invoicing/invoice_print_data.h"
#include "invoicing/invoice_profile_repository.h"
#include "invoicing/invoice_repository.h"
#include "invoicing/invoicing_providers.h"
#include "parties/party_statement_controller.h"
#include "parties/party_statement_export.h"
#include "parties/party_statement_print_data.h"
#include "tools/screenshots/invoice_attachments_scene.h"
#include "tools/screenshots/stand_in_scene.h"
#include "widgets/feature_entries.h"

#include <QLabel>
#include <QPainter>
#include <QPalette>
#include <QResizeEvent>

#include <algorithm>
#include <memory>
#include <vector>

namespace orvane::screenshots {

class InvoiceDocumentsScene final : public StandInScene
{
public:
    enum class Document { a4, a5, roll80, roll48, statement };

    explicit InvoiceDocumentsScene(Document document)
        : StandInScene(standin::kMarketOwnerMobile, standin::kMarketOwnerPassword,
                       QString::fromUtf8(standin::kDemoMarket))
    {
        // Auto-fill paints the palette's Window colour, which gives the white page a grey
        // surround.
        setAutoFillBackground(true);
        QPalette shade = palette();
        shade.setColor(QPalette::Window, QColor(0x80, 0x80, 0x80));
        setPalette(shade);
        m_view = new QLabel(this);
        m_view->setAlignment(Qt::AlignCenter);
        layout()->addWidget(m_view);
        const std::optional<QByteArray> bytes =
            document == Document::statement ? statementPdf() : invoicePdf(document);
        // Left null when no bytes came back, which render() checks for.
        if (bytes)
            m_pdf = std::make_unique<testing::ReadPdf>(*bytes);
    }

    static InvoiceDocumentsScene& of(QWidget* scene)
    {
        return *static_cast<InvoiceDocumentsScene*>(scene);
    }

    // The first page, as large as the window lets it be.
    void render()
    {
        if (!m_pdf || m_pdf->pages() < 1) {
            m_view->setText(QStringLiteral("سند ساخته نشد."));
            return;
        }
        const QSizeF size = m_pdf->pageSize(0);
        // The smallest of the three wins, so the page fits both ways. A page of 600 by 800 in a
        // window of 424 by 1024 gives 1000 / 800 = 1.25 by height and 400 / 600 = 0.67 by width,
        // so 0.67 is used. The 24 leaves 12 on either side of the centred page, and 2.5 keeps a
        // small page from being blown up further.
        const double scale =
            std::min({(height() - 24) / size.height(), (width() - 24) / size.width(), 2.5});
        // The page is rendered in device pixels and marked with the ratio below. At ratio 2 a
        // scale of 0.67 renders at 1.33, yet takes up the same room in the window with twice the
        // detail.
        const qreal ratio = devicePixelRatioF();
        // A reader shows the page on white paper; the render leaves it transparent.
        const QImage page = m_pdf->render(0, scale * ratio);
        QImage paper(page.size(), QImage::Format_RGB32);
        paper.fill(Qt::white);
        // The painter is a temporary and ends with this statement, so the paper is finished before
        // it becomes a pixmap.
        QPainter(&paper).drawImage(0, 0, page);
        paper.setDevicePixelRatio(ratio);
        m_view->setPixmap(QPixmap::fromImage(paper));
    }

protected:
    // The scale depends on the window's size, so the page is rendered afresh from the PDF instead
    // of stretching the old picture.
    void resizeEvent(QResizeEvent* event) override
    {
        StandInScene::resizeEvent(event);
        render();
    }

private:
    // The first issued sale with a customer.
    std::optional<Invoice> issuedSale()
    {
        InvoiceListQuery query;
        // All types are listed and the sale is picked out below by type, status and party.
        query.anyType = true;
        const std::optional<InvoicePage> listed =
            settled(container().read(invoiceRepositoryProvider)->listInvoices(query));
        if (!listed)
            return std::nullopt;
        // The party is required because the statement reads its name without checking again.
        const auto sold = std::find_if(listed->data.begin(), listed->data.end(), [](auto& i) {
            return i.type == InvoiceType::sales && i.status != InvoiceStatus::draft && i.party;
        });
        if (sold == listed->data.end())
            return std::nullopt;
        return *sold;
    }

    // The sale with the letterhead and the seeded logo.
    std::optional<QByteArray> invoicePdf(Document document)
    {
        InvoiceProfileRepository& letterhead = *container().read(invoiceProfileRepositoryProvider);
        const std::optional<InvoiceProfile> profile = settled(letterhead.getProfile());
        // Two levels of optional: the outer is empty if the fetch failed, the inner if there is no
        // logo. Only the outer is tested below, so a shop without a logo still gets its invoice.
        const std::optional<std::optional<QByteArray>> logo = settled(letterhead.fetchLogo());
        const std::optional<Invoice> sold = issuedSale();
        if (!profile || !logo || !sold)
            return std::nullopt;
        // The listing supplies only the id here; the printed data comes from reading the invoice
        // itself.
        const std::optional<Invoice> invoice =
            settled(container().read(invoiceRepositoryProvider)->getInvoice(sold->id));
        if (!invoice)
            return std::nullopt;
        // Both rolls end up as thermal80. What tells them apart is the builder's last argument
        // below: false for roll80, true for roll48.
        const InvoicePaperSize paper = document == Document::a4   ? InvoicePaperSize::a4
                                       : document == Document::a5 ? InvoicePaperSize::a5
                                                                  : InvoicePaperSize::thermal80;
        InvoicePrintData data{*invoice, *profile, container().read(moneyFormatterProvider),
                              QString::fromUtf8(standin::kDemoMarket), *logo};
        return settled(
            container().read(invoicePdfBuilderProvider)(data, paper, document == Document::roll48));
    }

    // Every page of the statement of that sale's customer.
    std::optional<QByteArray> statementPdf()
    {
        const std::optional<Invoice> sold = issuedSale();
        if (!sold)
            return std::nullopt;
        PartyStatementQuery query;
        // Only the party is set in the query; the rest keeps its defaults.
        query.partyId = sold->partyId;
        const std::optional<WholePartyStatement> whole =
            settled(readWholePartyStatement(container(), query));
        if (!whole)
            return std::nullopt;
        PartyStatementPrintData statement;
        statement.shopName = QString::fromUtf8(standin::kDemoMarket);
        // issuedSale() returns only sales that have a party, so this needs no check of its own.
        statement.partyName = sold->party->name;
        statement.formatter = container().read(moneyFormatterProvider);
        statement.openingBalance = whole->openingBalance;
        statement.closingBalance = whole->closingBalance;
        statement.rows = whole->rows;
        return settled(container().read(partyStatementPdfBuilderProvider)(statement));
    }

    QLabel* m_view = nullptr;
    // Kept for the scene's lifetime, since each resize renders from it again.
    std::unique_ptr<testing::ReadPdf> m_pdf;
};

struct InvoiceDocumentsSceneEntry
{
    QString name;
    InvoiceDocumentsScene::Document document;
};

// Each name goes with the document handed to the constructor, which picks both the builder and the
// paper.
inline std::vector<InvoiceDocumentsSceneEntry> invoiceDocumentsScenes()
{
    using Document = InvoiceDocumentsScene::Document;
    return {{QStringLiteral("document-invoice-a4"), Document::a4},
            {QStringLiteral("document-invoice-a5"), Document::a5},
            {QStringLiteral("document-receipt-80mm"), Document::roll80},
            {QStringLiteral("document-receipt-48mm"), Document::roll48},
            {QStringLiteral("document-party-statement"), Document::statement}};
}

} // namespace orvane::screenshots
