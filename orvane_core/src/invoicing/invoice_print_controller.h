#pragma once

// The print page's loads and builds: the invoice, the letterhead and its logo read once (and
// again on retry), then the PDF built for the chosen paper size; only the newest build may store
// its bytes or its error. Nothing resumes after the controller is gone.

#include "formatting/money_format.h"
#include "invoicing/invoice_print_data.h"
#include "invoicing/models/invoice.h"
#include "invoicing/models/invoice_profile.h"
#include "platform/providers/providers.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace orvane {

// Builds the document of `data` on a paper size (thermal80 on a terminal is the 48 mm roll).
using InvoicePdfBuild = std::function<QCoro::Task<QByteArray>(
    InvoicePrintData data, InvoicePaperSize paper, bool onTerminal)>;

struct InvoicePrintPageState
{
    std::optional<Invoice> invoice;
    InvoiceProfile profile;
    std::optional<QByteArray> logo;
    bool loading = true;
    std::optional<QString> loadError;
    bool profileFailed = false;
    std::optional<InvoicePaperSize> paperSize;
    std::optional<QByteArray> pdf;
    std::optional<QString> buildError;
    bool building = false;

    bool ready() const { return pdf.has_value() && !building; }
};

// Links are made for sales-side invoices that still stand.
bool invoiceCanShareLink(const Invoice& invoice);

class InvoicePrintController : public QObject
{
    Q_OBJECT

public:
    static inline const QString kBuildFailedText =
        QStringLiteral("ساخت فایل فاکتور انجام نشد. دوباره تلاش کنید.");
    // A load that failed with something other than the server's own message (an answer that
    // does not read): the page still offers a retry instead of waiting for ever.
    static inline const QString kUnexpectedText =
        QStringLiteral("خطای غیرمنتظره، دوباره تلاش کنید.");

    struct Sources
    {
        std::function<QCoro::Task<Invoice>(qint64 id)> readInvoice;
        std::function<QCoro::Task<InvoiceProfile>()> readProfile;
        // Nothing when the server has no logo.
        std::function<QCoro::Task<std::optional<QByteArray>>()> readLogo;
        InvoicePdfBuild build;
        // Whether the program runs as a card terminal, read at each load and build.
        std::function<bool()> terminalMode;
        std::function<std::optional<QString>()> tenantName;
    };

    InvoicePrintController(Sources sources, qint64 invoiceId, MoneyFormatter formatter,
                           QObject* parent = nullptr);

    const InvoicePrintPageState& state() const { return m_state; }
    qint64 invoiceId() const { return m_invoiceId; }
    bool terminalMode() const { return m_sources.terminalMode && m_sources.terminalMode(); }
    // What the document of the loaded invoice is built from; needs an invoice.
    InvoicePrintData data() const;

    // The whole load, also the retry of a failed load and of the letterhead banner; it resets
    // the paper size and ends in a build.
    QCoro::Task<> load();
    // A fresh build of the current size; nothing before the invoice is loaded.
    QCoro::Task<> rebuild();
    // Choosing the current size does nothing.
    void selectSize(InvoicePaperSize size);
    // The current bytes, or a fresh build for `size` (the share sheet's source).
    QCoro::Task<QByteArray> pdfFor(InvoicePaperSize size);

signals:
    void stateChanged();

private:
    Sources m_sources;
    qint64 m_invoiceId;
    MoneyFormatter m_formatter;
    InvoicePrintPageState m_state;
    quint64 m_generation = 0;
};

// The controller of invoice `invoiceId` on the scope's invoicing clients, with `build` making the
// documents.
InvoicePrintController* makeInvoicePrintController(ProviderContainer& container, qint64 invoiceId,
                                                   InvoicePdfBuild build, MoneyFormatter formatter,
                                                   QObject* parent);

} // namespace orvane
