#pragma once

#include "platform/providers/async_value.h"
#include "platform/providers/providers.h"
#include "treasury/cheque_repository.h"

#include <QCoro/QCoroTask>

#include <variant>

namespace orvane {

// Runs the cheque writes: registering, editing and the five status actions. Every write that
// succeeds refreshes what money movements make stale (every cheque list among them); every
// failure is kept in the state and reaches the caller too. Writes are not serialised: the state
// shows the last one to change it.
class ChequeFormController : public Notifier<AsyncValue<std::monostate>>
{
public:
    AsyncValue<std::monostate> build(Ref& ref) override;

    QCoro::Task<Cheque> registerCheque(NewCheque cheque);
    QCoro::Task<Cheque> updateDetails(qint64 id, ChequeDetails details);
    QCoro::Task<Cheque> deposit(qint64 id);
    QCoro::Task<Cheque> clear(qint64 id, QDate date, qint64 treasuryAccountId);
    QCoro::Task<Cheque> bounce(qint64 id, QDate date);
    QCoro::Task<Cheque> transfer(qint64 id, qint64 ledgerAccountId, QDate date);
    QCoro::Task<Cheque> cancel(qint64 id);

private:
    QCoro::Task<Cheque> run(QCoro::Task<Cheque> write);
    std::shared_ptr<ChequeRepository> repository();
};

} // namespace orvane
