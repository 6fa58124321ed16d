/*
 * Settles card payments waiting in the pending store: it asks the terminal about a purchase, books
 * the receipt with the treasury, then clears the entry from the store and the terminal.
 * recoverPending() takes the entries one after another through recoverOneWith(), which passes
 * successful purchases to recordWith(); record() enters at that last step with a result the caller
 * already has. The public methods hand a copy of m_parts to static coroutines, so a running task
 * never touches the service object.
 */
#include "pos_terminal/pos_payment_service.h"

#include "platform/time/clock.h"
#include "treasury/treasury_account_repository.h"
#include "treasury/treasury_exception.h"

#include <QCryptographicHash>

namespace orvane {

// The clock is a plain pointer that Parts does not keep alive, so it must outlive the running
// tasks as well as the service.
PosPaymentService::PosPaymentService(std::shared_ptr<const SepSmartPosChannel> channel,
                                     std::shared_ptr<PendingPosPaymentStore> store,
                                     std::shared_ptr<TreasuryAccountRepository> treasury,
                                     Clock* clock)
    : m_parts{std::move(channel), std::move(store), std::move(treasury), clock}
{
}

QString PosPaymentService::receiptIdempotencyKey(const QString& resNum)
{
    // The key depends on the reference alone. Changing the prefix or the cut to 8 bytes would give
    // a receipt already sent a different key on its next attempt.
    const QByteArray digest = QCryptographicHash::hash(
        QByteArrayLiteral("pos-receipt:") + resNum.toUtf8(), QCryptographicHash::Sha256);
    // The shape of every other key: 16 lower-case hexadecimal characters.
    return QString::fromLatin1(digest.left(8).toHex());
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
    // A copy taken once, because the steps below remove and reorder stored entries while the loop
    // runs.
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
        // An entry 200000 ms old is marked, one of exactly 180000 ms is not yet. One already
        // marked is not written again, which would also move it to the end of the list.
        if (!entry.unresolved && age > kUnresolvedAfterMs)
            co_await parts.store->upsert(entry.asUnresolved());
        co_return std::nullopt;
    }
    // The terminal answered, but not with a success. The entry stays in the store and no attempt
    // is counted.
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
    // When the card was charged, not when this start got to it: every start then sends the same
    // body with the same key, which the server can only take as the one receipt it already has.
    receipt.date = entry.createdAt;
    receipt.partyId = entry.partyId;
    receipt.invoiceId = entry.invoiceId;
    receipt.pos = PosCardPayment{entry.resNum, refNum, result.pan, result.terminalId};
    receipt.idempotencyKey = receiptIdempotencyKey(entry.resNum);
    // The error is copied out because co_await is not allowed inside a catch handler, and the
    // handling below has to await the store.
    std::optional<TreasuryException> failure;
    try {
        co_await parts.treasury->recordTransaction(std::move(receipt));
    } catch (const TreasuryException& error) {
        failure = error;
    }
    if (!failure) {
        // The store comes first: if this removal throws, the terminal has not been told yet, and a
        // later round can find the purchase and send the same key again.
        co_await parts.store->remove(entry.resNum);
        co_await parts.channel->acknowledge(entry.resNum);
        co_return PosPaymentOutcome{PosPaymentStatus::recorded, std::nullopt};
    }
    const QString waiting =
        QStringLiteral("مبلغ از کارت کسر شد اما ثبت آن روی فاکتور انجام نشد (") +
        failure->message() + QStringLiteral("). شماره‌ی پیگیری: ") + refNum +
        QStringLiteral(". دفعه‌ی بعد که برنامه باز شود خودکار ثبت "
                       "می‌شود.");
    // No answer says nothing about the receipt: the server may even have booked it. The entry
    // stays as it was and the same key is sent next time.
    if (!failure->refusedByServer())
        co_return PosPaymentOutcome{PosPaymentStatus::chargedNotRecorded, waiting};
    // A stored count of 3 becomes 4 and the entry is kept; a count of 4 becomes 5, which is no
    // longer below kMaxAttempts, so the entry is dropped below.
    const PendingPosPayment counted = entry.withAttempt();
    if (counted.attempts < kMaxAttempts) {
        co_await parts.store->upsert(counted);
        co_return PosPaymentOutcome{PosPaymentStatus::chargedNotRecorded, waiting};
    }
    // No entry is left to retry from after this, so the outcome carries the reference in its
    // message and sets dropped.
    co_await parts.store->remove(entry.resNum);
    co_await parts.channel->acknowledge(entry.resNum);
    co_return PosPaymentOutcome{PosPaymentStatus::chargedNotRecorded,
                                QStringLiteral("مبلغ از کارت کسر شد اما روی فاکتور ثبت نشد (") +
                                    failure->message() +
                                    QStringLiteral("). شماره‌ی پیگیری ") + refNum +
                                    QStringLiteral(" را نگه دارید و دریافت را دستی ثبت کنید."),
                                true};
}

QCoro::Task<> PosPaymentService::discardWith(Parts parts, QString resNum)
{
    // The reference is needed twice, so it is moved only into the last call.
    co_await parts.store->remove(resNum);
    co_await parts.channel->acknowledge(std::move(resNum));
}

} // namespace orvane
