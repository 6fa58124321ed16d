/*
 * Runs one invoice's send and turns its answer or exception into an outcome value, with m_sending
 * both refusing a second send and, through setSending, telling listeners when one is under way.
 */
#include "mudian/mudian_send_controller.h"

#include "api/connection_status.h"
#include "foundation/invoicing_exception.h"
#include "mudian/mudian_providers.h"
#include "mudian/mudian_repository.h"
#include "platform/async/guarded.h"

#include <optional>

namespace orvane {

MudianSendController::MudianSendController(std::shared_ptr<MudianRepository> repository,
                                           qint64 invoiceId, QObject* parent)
    : QObject(parent), m_repository(std::move(repository)), m_invoiceId(invoiceId)
{
}

void MudianSendController::setSending(bool sending)
{
    if (m_sending == sending)
        return;
    m_sending = sending;
    emit sendingChanged(sending);
}

QCoro::Task<MudianSendOutcome> MudianSendController::send()
{
    // No suspension lies between this check and the flag going up, so a second call on the same
    // thread meets the raised flag and gets the default outcome, ignored with an empty message.
    if (m_sending)
        co_return MudianSendOutcome{};
    setSending(true);
    MudianSendOutcome outcome{MudianSendOutcome::Kind::sent, {}};
    try {
        co_await guarded(this, m_repository->sendInvoice(m_invoiceId));
    } catch (const InvoicingException& error) {
        outcome = {MudianSendOutcome::Kind::failed, error.message()};
    } catch (...) {
        // An answer of another shape: the user still hears that it did not go.
        outcome = {MudianSendOutcome::Kind::failed, genericFallbackText()};
    }
    // Both catches fall through to here, and listeners see the flag drop before the caller
    // receives the outcome.
    setSending(false);
    co_return outcome;
}

MudianSendController* makeMudianSendController(ProviderContainer& container, qint64 invoiceId,
                                               QObject* parent)
{
    return new MudianSendController(container.read(mudianRepositoryProvider), invoiceId, parent);
}

} // namespace orvane
