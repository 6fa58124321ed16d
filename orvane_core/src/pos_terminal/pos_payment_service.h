#pragma once

#include "pos_terminal/pending_pos_payment.h"
#include "pos_terminal/sep_smart_pos_channel.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace orvane {

class Clock;
class TreasuryAccountRepository;

enum class PosPaymentStatus { recorded, chargedNotRecorded };

struct PosPaymentOutcome
{
    PosPaymentStatus status = PosPaymentStatus::recorded;
    // For the user.
    std::optional<QString> message;
    // The entry left the store without being recorded: the user has to record it by hand.
    bool dropped = false;

    friend bool operator==(const PosPaymentOutcome&, const PosPaymentOutcome&) = default;
};

// Records card payments charged on this terminal as receipts on their invoices, and finds
// again those left unrecorded when the program closed in the middle of a payment.
class PosPaymentService
{
public:
    // An entry the terminal does not know is put aside only after this long: the terminal may
    // still be finishing the purchase.
    static constexpr qint64 kUnresolvedAfterMs = 180'000;
    // Failed attempts after which an entry is dropped and left to the user.
    static constexpr int kMaxAttempts = 5;

    // The same for every start that records this purchase, so a receipt the server took but
    // whose answer was lost is not booked twice.
    static QString receiptIdempotencyKey(const QString& resNum);

    PosPaymentService(std::shared_ptr<const SepSmartPosChannel> channel,
                      std::shared_ptr<PendingPosPaymentStore> store,
                      std::shared_ptr<TreasuryAccountRepository> treasury, Clock* clock);

    // Every stored entry in order, each awaited. A failure other than a refused recording ends
    // the round with the outcomes so far.
    QCoro::Task<std::vector<PosPaymentOutcome>> recoverPending();
    // Nothing while the terminal does not know the purchase.
    QCoro::Task<std::optional<PosPaymentOutcome>> recoverOne(PendingPosPayment entry);
    // A refusal by the server is counted on the entry; no answer leaves it as it was. Any other
    // failure passes on.
    QCoro::Task<PosPaymentOutcome> record(PendingPosPayment entry, SepPurchaseResult result);
    // The user says the payment needs nothing more: it leaves the store and the terminal is
    // told.
    QCoro::Task<> discard(QString resNum);

private:
    // What every operation holds for as long as it runs, so the service itself may go.
    struct Parts
    {
        std::shared_ptr<const SepSmartPosChannel> channel;
        std::shared_ptr<PendingPosPaymentStore> store;
        std::shared_ptr<TreasuryAccountRepository> treasury;
        Clock* clock;
    };
    static QCoro::Task<std::vector<PosPaymentOutcome>> recoverPendingWith(Parts parts);
    static QCoro::Task<std::optional<PosPaymentOutcome>> recoverOneWith(Parts parts,
                                                                        PendingPosPayment entry);
    static QCoro::Task<PosPaymentOutcome> recordWith(Parts parts, PendingPosPayment entry,
                                                     SepPurchaseResult result);
    static QCoro::Task<> discardWith(Parts parts, QString resNum);

    Parts m_parts;
};

} // namespace orvane
