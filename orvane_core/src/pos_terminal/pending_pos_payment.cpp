/*
 * Converts pending card payments to JSON and back, and keeps them as one array text under a single
 * preferences key. upsert() and remove() load the array through stored(), edit it as raw JSON and
 * hand it to writeArray(), so entries that do not parse travel through untouched. Both stop
 * without writing when stored() gives nothing, while write() replaces the list without looking at
 * the old one. Reading for use goes through all(), which parses entry by entry and skips those
 * that fail.
 */
#include "pos_terminal/pending_pos_payment.h"

#include "api/iso_date_time.h"
#include "api/json_read.h"
#include "platform/http/json.h"
#include "platform/http/json_parse.h"
#include "platform/storage/preferences_store.h"

#include <algorithm>
#include <limits>

namespace orvane {

namespace {

constexpr const char* kPendingRecord = "pending card payment";

std::optional<PendingPosPayment> readable(const Json& element)
{
    // Only MalformedAnswer means "does not read"; any other exception passes on to the caller.
    try {
        return PendingPosPayment::fromJson(element);
    } catch (const MalformedAnswer&) {
        return std::nullopt;
    }
}

// Drops the readable entries of that reference; what does not read stays where it was.
void dropReference(Json& list, const QString& resNum)
{
    Json kept = Json::array();
    // Elements are moved out one by one, so the old array is not usable until the assignment after
    // the loop replaces it.
    for (Json& element : list) {
        const std::optional<PendingPosPayment> payment = readable(element);
        // With entries A, an unreadable one, B and A again, dropping A leaves the unreadable one
        // and B, in that order.
        if (!payment || payment->resNum != resNum)
            kept.push_back(std::move(element));
    }
    list = std::move(kept);
}

} // namespace

PendingPosPayment PendingPosPayment::withAttempt() const
{
    PendingPosPayment next = *this;
    // A stored count may already be the largest; it stays there rather than wrap.
    if (next.attempts < std::numeric_limits<int>::max())
        ++next.attempts;
    return next;
}

PendingPosPayment PendingPosPayment::asUnresolved() const
{
    PendingPosPayment next = *this;
    next.unresolved = true;
    return next;
}

Json PendingPosPayment::toJson() const
{
    Json json = Json::object();
    json["res_num"] = resNum.toStdString();
    json["treasury_account_id"] = treasuryAccountId;
    json["invoice_id"] = invoiceId;
    json["party_id"] = partyId ? Json(*partyId) : Json(nullptr);
    json["amount"] = amount;
    json["created_at"] = localIsoText(createdAt).toStdString();
    json["attempts"] = attempts;
    json["unresolved"] = unresolved;
    return json;
}

PendingPosPayment PendingPosPayment::fromJson(const Json& json)
{
    using namespace json_read;
    requireObject(json, kPendingRecord);
    PendingPosPayment payment;
    payment.resNum = requiredText(json, kPendingRecord, "res_num");
    payment.treasuryAccountId = requiredInteger(json, kPendingRecord, "treasury_account_id");
    payment.invoiceId = requiredInteger(json, kPendingRecord, "invoice_id");
    payment.partyId = optionalInteger(json, kPendingRecord, "party_id");
    payment.amount = requiredAmount(json, kPendingRecord, "amount");
    payment.createdAt = requiredDateTime(json, kPendingRecord, "created_at").toLocalTime();
    // Read as 64 bits so the range is checked before narrowing: 2147483648 is refused here instead
    // of turning into a negative int. A missing count is 0.
    const qint64 attempts = optionalInteger(json, kPendingRecord, "attempts").value_or(0);
    if (attempts < 0 || attempts > std::numeric_limits<int>::max())
        fail(kPendingRecord, "attempts", "is out of range");
    payment.attempts = int(attempts);
    payment.unresolved = optionalBool(json, kPendingRecord, "unresolved").value_or(false);
    return payment;
}

PendingPosPaymentStore::PendingPosPaymentStore(std::shared_ptr<PreferencesStore> preferences)
    : m_preferences(std::move(preferences))
{
}

std::optional<Json> PendingPosPaymentStore::stored() const
{
    std::optional<QString> text;
    try {
        text = m_preferences->getText(kKey);
    } catch (...) {
        // A value of another type is as unreadable as a broken text.
        return std::nullopt;
    }
    // A missing or empty text has to give an array, not nothing, or the first upsert() would never
    // write.
    if (!text || text->isEmpty())
        return Json::array();
    Json list = parseJsonOrDiscarded(text->toStdString());
    // One test covers both a broken text and valid JSON of another shape, such as an object.
    if (!list.is_array())
        return std::nullopt;
    return list;
}

std::vector<PendingPosPayment> PendingPosPaymentStore::all() const
{
    std::vector<PendingPosPayment> payments;
    std::optional<Json> list;
    // An exception from stored() becomes an empty result here, whereas in upsert() and remove() it
    // reaches the caller.
    try {
        list = stored();
    } catch (...) {
        return {};
    }
    if (!list)
        return {};
    for (const Json& element : *list) {
        if (std::optional<PendingPosPayment> payment = readable(element))
            payments.push_back(std::move(*payment));
    }
    return payments;
}

QCoro::Task<> PendingPosPaymentStore::upsert(PendingPosPayment payment)
{
    std::optional<Json> list = stored();
    if (!list)
        co_return;
    dropReference(*list, payment.resNum);
    list->push_back(payment.toJson());
    co_await writeArray(std::move(*list));
}

QCoro::Task<> PendingPosPaymentStore::remove(QString resNum)
{
    std::optional<Json> list = stored();
    if (!list)
        co_return;
    // A reference that is not in the list still leads to a write, of the same entries.
    dropReference(*list, resNum);
    co_await writeArray(std::move(*list));
}

QCoro::Task<> PendingPosPaymentStore::write(std::vector<PendingPosPayment> payments)
{
    // Not a coroutine: the array is built before the task is returned, so the task does not refer
    // to the payments.
    Json list = Json::array();
    for (const PendingPosPayment& payment : payments)
        list.push_back(payment.toJson());
    return writeArray(std::move(list));
}

QCoro::Task<> PendingPosPaymentStore::writeArray(Json list)
{
    // Removing the key is enough for an empty list, because stored() reads a missing text as an
    // empty array.
    if (list.empty())
        return m_preferences->remove(kKey);
    return m_preferences->setText(kKey, QString::fromStdString(list.dump()));
}

} // namespace orvane
