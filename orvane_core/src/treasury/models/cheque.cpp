/*
 * Turns the JSON of a cheque, with its nested party and invoice applications, into values, and
 * hashes those values. Each fromJson first insists on an object, then reads key by key, handing
 * the readers a record name along with each key. The result is a local returned at the very end,
 * so a throw part way leaves the caller with no half-filled cheque. The two qHash functions go
 * with the defaulted operator== of the same types and must not draw on anything that equality
 * ignores.
 */
#include "treasury/models/cheque.h"

#include "api/json_read.h"
#include "api/value_hash.h"

namespace orvane {

namespace {

constexpr const char* kApplicationRecord = "cheque invoice application";
constexpr const char* kChequeRecord = "cheque";

} // namespace

ChequeInvoiceApplication ChequeInvoiceApplication::fromJson(const Json& json)
{
    using namespace json_read;
    requireObject(json, kApplicationRecord);
    ChequeInvoiceApplication application;
    application.paymentId = requiredInteger(json, kApplicationRecord, "payment_id");
    application.invoiceId = requiredInteger(json, kApplicationRecord, "invoice_id");
    application.invoiceNumber = optionalText(json, kApplicationRecord, "invoice_number");
    application.amount = requiredAmount(json, kApplicationRecord, "amount");
    return application;
}

Cheque Cheque::fromJson(const Json& json)
{
    using namespace json_read;
    requireObject(json, kChequeRecord);
    Cheque cheque;
    cheque.id = requiredInteger(json, kChequeRecord, "id");
    // The key itself must be there, but its text may be new to this client: a direction of "other"
    // gives unknown, and the rest of the cheque still loads.
    cheque.direction = fromWire<ChequeDirection>(requiredText(json, kChequeRecord, "direction"));
    cheque.chequeNumber = requiredText(json, kChequeRecord, "cheque_number");
    cheque.bankName = requiredText(json, kChequeRecord, "bank_name");
    cheque.sayadId = optionalText(json, kChequeRecord, "sayad_id");
    cheque.dueDate = requiredDateTime(json, kChequeRecord, "due_date");
    cheque.status = fromWire<ChequeStatus>(requiredText(json, kChequeRecord, "status"));
    cheque.amount = requiredAmount(json, kChequeRecord, "amount");
    cheque.partyId = optionalInteger(json, kChequeRecord, "party_id");
    // Without a party to read the field stays empty, whatever partyId holds; the two are not
    // checked against each other.
    if (const Json* party = present(json, "party"))
        cheque.party = Party::fromJson(*party);
    cheque.photoUrl = optionalText(json, kChequeRecord, "photo_url");
    cheque.invoiceApplications = json_read::optionalListOf<ChequeInvoiceApplication>(
        json, kChequeRecord, "invoice_applications");
    cheque.unappliedAmount = optionalAmount(json, kChequeRecord, "unapplied_amount");
    return cheque;
}

std::size_t qHash(const ChequeInvoiceApplication& value, std::size_t seed) noexcept
{
    seed = qHashMulti(seed, value.paymentId, value.invoiceId, value.amount);
    // The seed returned by one step feeds the next, so each field adds to the same running hash.
    return value_hash::hashOptional(value.invoiceNumber, seed);
}

std::size_t qHash(const Cheque& value, std::size_t seed) noexcept
{
    using value_hash::hashOptional;
    seed =
        qHashMulti(seed, value.id, value.chequeNumber, value.bankName, value.dueDate, value.amount);
    seed = value_hash::hashEnum(value.direction, seed);
    seed = value_hash::hashEnum(value.status, seed);
    seed = hashOptional(value.sayadId, seed);
    seed = hashOptional(value.partyId, seed);
    seed = hashOptional(value.party, seed);
    seed = hashOptional(value.photoUrl, seed);
    // The applications are part of equality, so two cheques that differ in their applications
    // alone are unequal although every other field agrees.
    seed = value_hash::hashList(value.invoiceApplications, seed);
    return hashOptional(value.unappliedAmount, seed);
}

} // namespace orvane
