#include "pos_terminal/pos_payment_service.h"

#include "platform/time/clock.h"
#include "treasury/treasury_account_repository.h"
#include "treasury/treasury_exception.h"

namespace orvane {

PosPaymentService::PosPaymentService(std::shared_ptr<const SepSmartPosChannel> channel,
                                     std::shared_ptr<PendingPosPaymentStore> store,
                                     std::shared_ptr<TreasuryAccountRepository> treasury,
                                     Clock* clock)
    : m_parts{std::move(channel), std::move(store), std::move(treasury), clock}
{
}

QCoro::Task<std::vector<PosPaymentOutcome>> PosPaymentService::recoverPending()
{
    return recoverPendingWith(m_parts);
}

QCoro::Task<std::optional<PosPaymentOutcome>> PosPaymentService::recoverOne(PendingPosPayment entry)
{
    return recoverOneWith(m_parts, std::move(entry));
}

QCoro::Task<PosPaymentOutcome> PosPaymentService::record(PendingPosPayment entry,
                                                         SepPurchaseResult result)
{
    return recordWith(m_parts, std::move(entry), std::move(result));
}

QCoro::Task<> PosPaymentService::discard(QString resNum)
{
    return discardWith(m_parts, std::move(resNum));
}

QCoro::Task<std::vector<PosPaymentOutcome>> PosPaymentService::recoverPendingWith(Parts parts)
{
    std::vector<PosPaymentOutcome> outcomes;
    const std::vector<PendingPosPayment> entries = parts.store->all();
    try {
        for (const PendingPosPayment& entry : entries) {
            if (std::optional<PosPaymentOutcome> outcome = co_await recoverOneWith(parts, entry))
                outcomes.push_back(std::move(*outcome));
        }
    } catch (...) {
        // What is left waits for the next start; what was done so far is still reported.
    }
    co_return outcomes;
}

QCoro::Task<std::optional<PosPaymentOutcome>>
PosPaymentService::recoverOneWith(Parts parts, PendingPosPayment entry)
{
    const SepPurchaseResult result = co_await parts.channel->recover(entry.resNum);
    if (result.found && result.success)
        co_return co_await recordWith(parts, std::move(entry), result);
    if (!result.found) {
        const qint64 age = entry.createdAt.msecsTo(parts.clock->now());
        if (!entry.unresolved && age > kUnresolvedAfterMs)
            co_await parts.store->upsert(entry.asUnresolved());
        co_return std::nullopt;
    }
    co_return PosPaymentOutcome{PosPaymentStatus::chargedNotRecorded, result.message};
}

QCoro::Task<PosPaymentOutcome> PosPaymentService::recordWith(Parts parts, PendingPosPayment entry,
                                                             SepPurchaseResult result)
{
    const QString refNum = result.refNum.value_or(QString());
    TreasuryTransactionDraft receipt;
    receipt.treasuryAccountId = entry.treasuryAccountId;
    receipt.type = TreasuryTransactionType::receipt;
    receipt.reason = TreasuryTransactionReason::partySettlement;
    receipt.amount = entry.amount;
    receipt.date = parts.clock->now();
    receipt.partyId = entry.partyId;
    receipt.invoiceId = entry.invoiceId;
    receipt.pos = PosCardPayment{entry.resNum, refNum, result.pan, result.terminalId};
    // No idempotency key of our own: the client gives this request a fresh one.
    std::optional<QString> refusal;
    try {
        co_await parts.treasury->recordTransaction(std::move(receipt));
    } catch (const TreasuryException& refused) {
        refusal = refused.message();
    }
    if (!refusal) {
        co_await parts.store->remove(entry.resNum);
        co_await parts.channel->acknowledge(entry.resNum);
        co_return PosPaymentOutcome{PosPaymentStatus::recorded, std::nullopt};
    }
    const PendingPosPayment counted = entry.withAttempt();
    if (counted.attempts < kMaxAttempts) {
        co_await parts.store->upsert(counted);
        co_return PosPaymentOutcome{
            PosPaymentStatus::chargedNotRecorded,
            QStringLiteral("مبلغ از کارت کسر شد اما ثبت آن روی فاکتور انجام نشد (") + *refusal +
                QStringLiteral("). شماره‌ی پیگیری: ") + refNum +
                QStringLiteral(
                    ". دفعه‌ی بعد که برنامه باز شود خودکار ثبت "
                    "می‌شود.")};
    }
    co_await parts.store->remove(entry.resNum);
    co_await parts.channel->acknowledge(entry.resNum);
    co_return PosPaymentOutcome{PosPaymentStatus::chargedNotRecorded,
                                QStringLiteral("مبلغ از کارت کسر شد اما روی فاکتور ثبت نشد (") +
                                    *refusal + QStringLiteral("). شماره‌ی پیگیری ") +
                                    refNum +
                                    QStringLiteral(" را نگه دارید و دریافت را دستی ثبت کنید.")};
}

QCoro::Task<> PosPaymentService::discardWith(Parts parts, QString resNum)
{
    co_await parts.store->remove(resNum);
    co_await parts.channel->acknowledge(std::move(resNum));
}

} // namespace orvane
