#pragma once

#include "platform/http/json_fwd.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace orvane {

class PreferencesStore;

// A card payment charged on this terminal and not yet recorded on its invoice. The purchase
// reference names it: the store holds at most one entry per reference.
struct PendingPosPayment
{
    QString resNum;
    qint64 treasuryAccountId = 0;
    qint64 invoiceId = 0;
    std::optional<qint64> partyId;
    // Rials.
    qint64 amount = 0;
    // Local time.
    QDateTime createdAt;
    // Failed attempts to record it.
    int attempts = 0;
    // The terminal no longer knows the purchase.
    bool unresolved = false;

    PendingPosPayment withAttempt() const;
    PendingPosPayment asUnresolved() const;

    // All eight keys, always, in the stored order; "created_at" as local time with
    // milliseconds and no zone ("2024-05-01T09:05:00.000").
    Json toJson() const;
    // Strict: the five required keys must be there with their types; "party_id", "attempts"
    // and "unresolved" may be missing or null. Throws MalformedAnswer.
    static PendingPosPayment fromJson(const Json& json);

    friend bool operator==(const PendingPosPayment&, const PendingPosPayment&) = default;
};

// The payments waiting to be recorded, as one JSON array text under "pos_terminal.pending" in
// the device's preferences store, in the order they were written. Every change reads the list
// afresh and writes it back whole. Each entry stands for money already taken from a card, so a
// change never loses what it cannot read: an unreadable entry is kept as it is, and a text that
// is not a JSON array at all is left alone.
class PendingPosPaymentStore
{
public:
    static inline const QString kKey = QStringLiteral("pos_terminal.pending");

    explicit PendingPosPaymentStore(std::shared_ptr<PreferencesStore> preferences);

    // The entries that read, in order; an unreadable entry is skipped on its own, an unreadable
    // text gives none.
    std::vector<PendingPosPayment> all() const;
    // Replaces the entry of the same reference, moving it to the end. Nothing is written while
    // the stored text is not a JSON array.
    QCoro::Task<> upsert(PendingPosPayment payment);
    // Nothing is written while the stored text is not a JSON array.
    QCoro::Task<> remove(QString resNum);
    // Replaces the whole list; an empty list removes the key. A failed save passes on
    // (PreferencesWriteError).
    QCoro::Task<> write(std::vector<PendingPosPayment> payments);

private:
    // The stored array; an empty one when there is no text; nothing when the text does not
    // read as an array.
    std::optional<Json> stored() const;
    QCoro::Task<> writeArray(Json list);

    std::shared_ptr<PreferencesStore> m_preferences;
};

} // namespace orvane
