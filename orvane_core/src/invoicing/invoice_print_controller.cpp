/*
 * Loads what a printed invoice needs and turns it into PDF bytes, reporting each step through
 * stateChanged. load reads the invoice first, then the letterhead and logo, sets the paper size
 * and ends in rebuild; selectSize goes straight to rebuild. A failed invoice read stops the load,
 * while a failed letterhead read only sets a flag. Builds can overlap, so m_generation decides
 * which one may write to the shared state.
 */
#include "invoicing/invoice_print_controller.h"

#include "auth/auth_controller.h"
#include "auth/auth_providers.h"
#include "auth/auth_state.h"
#include "foundation/invoicing_exception.h"
#include "invoicing/invoice_profile_repository.h"
#include "invoicing/invoice_repository.h"
#include "invoicing/invoicing_providers.h"
#include "platform/async/guarded.h"
#include "platform/ui/detached.h"
#include "pos_terminal/pos_terminal_providers.h"
#include "tenant/models/tenant.h"

namespace orvane {

bool invoiceCanShareLink(const Invoice& invoice)
{
    // The types are excluded rather than listed, so an unknown type passes along with sales and
    // sales returns.
    return invoice.status != InvoiceStatus::cancelled && invoice.type != InvoiceType::purchase &&
           invoice.type != InvoiceType::purchaseReturn;
}

InvoicePrintController::InvoicePrintController(Sources sources, qint64 invoiceId,
                                               MoneyFormatter formatter, QObject* parent)
    : QObject(parent), m_sources(std::move(sources)), m_invoiceId(invoiceId),
      m_formatter(std::move(formatter))
{
}

InvoicePrintData InvoicePrintController::data() const
{
    // Dereferences the invoice unchecked: call it only once a load has stored one.
    return InvoicePrintData{*m_state.invoice, m_state.profile, m_formatter,
                            m_sources.tenantName ? m_sources.tenantName() : std::nullopt,
                            m_state.logo};
}

QCoro::Task<> InvoicePrintController::load()
{
    m_state.loading = true;
    m_state.loadError.reset();
    emit stateChanged();
    // This copy belongs to the coroutine, so the calls below do not go through the member between
    // waits.
    const Sources sources = m_sources;
    std::optional<Invoice> invoice;
    try {
        invoice = co_await guarded(this, sources.readInvoice(m_invoiceId));
    } catch (const InvoicingException& error) {
        m_state.loadError = error.message();
    } catch (...) {
        m_state.loadError = kUnexpectedText;
    }
    // An invoice, letterhead or PDF from an earlier load stays in the state when a retry fails
    // here.
    if (!invoice) {
        m_state.loading = false;
        emit stateChanged();
        co_return;
    }
    InvoiceProfile profile;
    std::optional<QByteArray> logo;
    bool profileFailed = false;
    try {
        profile = co_await guarded(this, sources.readProfile());
        // If only the logo fails, the profile just read is kept; if the profile itself fails, a
        // default one is used.
        if (profile.hasLogo && profile.showLogo)
            logo = co_await guarded(this, sources.readLogo());
    } catch (...) {
        // Printed with what was read; the banner offers the retry.
        profileFailed = true;
    }
    // Everything is stored after the last read with no wait in between, so no listener sees a new
    // invoice beside an old letterhead.
    m_state.invoice = std::move(invoice);
    m_state.profile = std::move(profile);
    m_state.logo = std::move(logo);
    m_state.profileFailed = profileFailed;
    m_state.paperSize = terminalMode() ? InvoicePaperSize::thermal80 : m_state.profile.paperSize;
    m_state.loading = false;
    emit stateChanged();
    co_await rebuild();
}

QCoro::Task<> InvoicePrintController::rebuild()
{
    if (!m_state.invoice || !m_state.paperSize)
        co_return;
    // If build 4 is still running when a new size starts build 5, build 4 finds 5 in m_generation
    // and leaves without touching the state, including the building flag.
    const quint64 generation = ++m_generation;
    m_state.building = true;
    m_state.buildError.reset();
    emit stateChanged();
    std::optional<QByteArray> bytes;
    try {
        bytes = co_await guarded(this, m_sources.build(data(), *m_state.paperSize, terminalMode()));
    } catch (...) {
    }
    // A later build owns the state.
    if (generation != m_generation)
        co_return;
    if (bytes) {
        m_state.pdf = std::move(bytes);
    } else {
        // Old bytes are dropped on failure, so the error never stands beside an earlier document.
        m_state.pdf.reset();
        m_state.buildError = kBuildFailedText;
    }
    m_state.building = false;
    emit stateChanged();
}

void InvoicePrintController::selectSize(InvoicePaperSize size)
{
    if (m_state.paperSize == size)
        return;
    m_state.paperSize = size;
    // Cleared before the new build starts; otherwise pdfFor would hand out the bytes of the former
    // size meanwhile.
    m_state.pdf.reset();
    emit stateChanged();
    // rebuild catches every failure of its own.
    runDetached(rebuild());
}

QCoro::Task<QByteArray> InvoicePrintController::pdfFor(InvoicePaperSize size)
{
    // Stored bytes win whatever `size` says. A fresh build is not stored, its failure reaches the
    // caller, and it needs a loaded invoice.
    if (m_state.pdf)
        co_return *m_state.pdf;
    co_return co_await guarded(this, m_sources.build(data(), size, terminalMode()));
}

InvoicePrintController* makeInvoicePrintController(ProviderContainer& container, qint64 invoiceId,
                                                   InvoicePdfBuild build, MoneyFormatter formatter,
                                                   QObject* parent)
{
    const std::shared_ptr<InvoiceRepository> invoices = container.read(invoiceRepositoryProvider);
    const std::shared_ptr<InvoiceProfileRepository> profiles =
        container.read(invoiceProfileRepositoryProvider);
    // The lambdas share ownership of the repositories but hold the container by reference, so the
    // container must outlive the controller.
    InvoicePrintController::Sources sources{
        [invoices](qint64 id) { return invoices->getInvoice(id); },
        [profiles] { return profiles->getProfile(); },
        [profiles] { return profiles->fetchLogo(); },
        std::move(build),
        [&container] { return container.read(posTerminalActiveProvider); },
        [&container]() -> std::optional<QString> {
            return activeTenantName(container.read(authControllerProvider));
        }};
    return new InvoicePrintController(std::move(sources), invoiceId, std::move(formatter), parent);
}

} // namespace orvane
