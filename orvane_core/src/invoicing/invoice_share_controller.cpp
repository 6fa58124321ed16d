/*
 * Runs the share links of one invoice and builds the text that goes out with them. Each operation
 * changes the state, announces it, waits for the repository through a guard tied to the
 * controller, then announces the outcome. Failures end up as text: load keeps it in the state,
 * while create, revoke and email send it through the message signal. The state is changed by the
 * answer, not ahead of it, so a link appears or disappears in the list only after the request
 * succeeds.
 */
#include "invoicing/invoice_share_controller.h"

#include "foundation/invoicing_exception.h"
#include "invoicing/invoice_share_repository.h"
#include "invoicing/invoicing_providers.h"
#include "platform/async/guarded.h"

#include <QRegularExpression>

namespace orvane {

QString invoiceShareCaption(const std::optional<QString>& number, const QString& sellerName)
{
    // The choice depends on whether a number is present, not on its text, so an empty but present
    // number still gives the numbered wording.
    QString caption = number ? QStringLiteral("فاکتور شماره ") + *number
                             : QStringLiteral("پیش‌نویس فاکتور");
    if (!sellerName.isEmpty())
        caption += QStringLiteral(" از ") + sellerName;
    return caption + QLatin1Char(':');
}

QString invoiceShareMessage(const QString& caption, const QString& url)
{
    return caption + QLatin1Char('\n') + url;
}

bool isEmailAddress(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"));
    return pattern.match(text.trimmed()).hasMatch();
}

InvoiceShareController::InvoiceShareController(std::shared_ptr<InvoiceShareRepository> repository,
                                               qint64 invoiceId, QObject* parent)
    : QObject(parent), m_repository(std::move(repository)), m_invoiceId(invoiceId)
{
}

QCoro::Task<> InvoiceShareController::load()
{
    m_state.loadError.reset();
    emit stateChanged();
    // The local copy keeps the repository alive in the coroutine frame while the request is
    // suspended, independently of the controller's own member.
    const std::shared_ptr<InvoiceShareRepository> repository = m_repository;
    try {
        // The assignment runs only once the whole list has been read, so a failed retry leaves the
        // earlier list in place beside the error.
        m_state.shares = co_await guarded(this, repository->listShares(m_invoiceId));
    } catch (const InvoicingException& error) {
        m_state.loadError = error.message();
    } catch (...) {
        // Never a spinner that stays: any failure offers the retry.
        m_state.loadError = kFailedText;
    }
    emit stateChanged();
}

QCoro::Task<> InvoiceShareController::create(PdfSource pdf)
{
    // A second press while an upload runs ends here without a signal or message, so one press
    // cannot produce two links.
    if (m_state.creating)
        co_return;
    m_state.creating = true;
    emit stateChanged();
    const std::shared_ptr<InvoiceShareRepository> repository = m_repository;
    std::optional<QString> failure;
    try {
        // Rendering happens inside the try, so a document that fails to build takes the same path
        // as a failed upload and never reaches the server.
        const QByteArray bytes = co_await guarded(this, pdf());
        InvoiceShare share = co_await guarded(this, repository->createShare(m_invoiceId, bytes));
        // The list may still be absent if it has not loaded or failed to load; the new link then
        // starts a list of its own.
        if (!m_state.shares)
            m_state.shares.emplace();
        m_state.shares->insert(m_state.shares->begin(), std::move(share));
    } catch (const InvoicingException& error) {
        failure = error.message();
    } catch (...) {
        // A document that did not build: the button is usable again and says why.
        failure = kFailedText;
    }
    // Reached on success and on a caught failure alike; the flag is cleared before the message
    // goes out, so a listener already sees the button usable.
    m_state.creating = false;
    emit stateChanged();
    emit message(failure.value_or(kCreatedText));
}

void InvoiceShareController::setActingOn(std::optional<QString> shareId)
{
    m_state.actingOn = std::move(shareId);
    emit stateChanged();
}

QCoro::Task<> InvoiceShareController::revoke(QString shareId)
{
    // The other links stay usable meanwhile.
    if (m_state.actingOn == shareId)
        co_return;
    setActingOn(shareId);
    const std::shared_ptr<InvoiceShareRepository> repository = m_repository;
    std::optional<QString> failure;
    try {
        co_await guarded(this, repository->revoke(m_invoiceId, shareId));
        // The link is dropped locally after the server accepted the removal, without listing
        // again. An absent list has nothing to remove.
        if (m_state.shares)
            std::erase_if(*m_state.shares,
                          [&shareId](const InvoiceShare& share) { return share.id == shareId; });
    } catch (const InvoicingException& error) {
        failure = error.message();
    } catch (...) {
        failure = kFailedText;
    }
    setActingOn(std::nullopt);
    // Success is silent here because the link's disappearance already shows it.
    if (failure)
        emit message(*failure);
}

QCoro::Task<> InvoiceShareController::email(QString shareId, QString address)
{
    // The other links stay usable meanwhile.
    if (m_state.actingOn == shareId)
        co_return;
    setActingOn(shareId);
    const std::shared_ptr<InvoiceShareRepository> repository = m_repository;
    // Starts as the success text and is overwritten by a failure, so one message is sent either
    // way.
    QString text = kEmailQueuedText;
    try {
        co_await guarded(this, repository->email(address, m_invoiceId, shareId));
    } catch (const InvoicingException& error) {
        text = error.message();
    } catch (...) {
        text = kFailedText;
    }
    setActingOn(std::nullopt);
    emit message(text);
}

InvoiceShareController* makeInvoiceShareController(ProviderContainer& container, qint64 invoiceId,
                                                   QObject* parent)
{
    // The parent owns the controller through QObject; with a null parent the caller has to delete
    // it.
    return new InvoiceShareController(container.read(invoiceShareRepositoryProvider), invoiceId,
                                      parent);
}

} // namespace orvane
