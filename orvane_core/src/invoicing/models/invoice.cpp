/*
 * Reads invoices and their nested records from JSON, and gives them hashes, a few derived answers
 * and debug output. Invoice::fromJson first lets headingFromJson read the single fields and then
 * adds the four lists, handing each element to that record's own fromJson. The readers name their
 * record in a constant so that a failure can say where it happened, and they build a local value,
 * so an exception leaves nothing half-read behind. Each qHash threads one seed through its fields
 * and must use only fields that the matching operator== compares.
 */
#include "invoicing/models/invoice.h"

#include "api/json_read.h"
#include "invoicing/models/invoice_json_fields.h"

#include <QHashFunctions>
#include <QLocale>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <stdexcept>
#include <string>

namespace orvane {

namespace ij = invoicejson;

namespace invoice {

// The message carries no record or key, since a bare value does not know where it came from;
// requiredInvoiceDecimal adds them.
double parseDecimal(const Json& value)
{
    // "1,5" or "1,000" are not numbers on the wire.
    if (const auto number = json_read::lenientNumber(&value))
        return *number;
    throw MalformedAnswer("decimal: not a number, nor a text holding one");
}

} // namespace invoice

namespace {

// Looks the key up first, so a missing key fails as missing and only a present but unreadable
// value is reported as not a decimal.
double requiredInvoiceDecimal(const Json& json, const char* record, const char* key)
{
    const Json& value = json_read::required(json, record, key);
    try {
        return invoice::parseDecimal(value);
    } catch (const MalformedAnswer&) {
        // Replaces the general error with one that names the record and key. Control must not come
        // back from fail, as nothing is returned after it.
        ij::fail(record, key, "is not a decimal");
    }
}

// Only absence gives nothing. A value that is there but does not parse still throws, so bad data
// is not mistaken for a percentage left out.
std::optional<double> optionalInvoiceDecimal(const Json& json, const char* record, const char* key)
{
    if (ij::isMissing(json, key))
        return std::nullopt;
    return requiredInvoiceDecimal(json, record, key);
}

// A text read through a fallback-giving enumeration reader: missing reads as the empty text.
QString invoiceEnumText(const Json& json, const char* record, const char* key)
{
    return ij::textOr(json, record, key, QString());
}

} // namespace

InvoicePartySummary InvoicePartySummary::fromJson(const Json& json)
{
    constexpr const char* record = "invoice party";
    ij::requireObject(json, record);
    InvoicePartySummary party;
    party.id = ij::requiredInteger(json, record, "id");
    party.name = ij::requiredText(json, record, "name");
    party.phone = ij::optionalText(json, record, "phone");
    party.nationalId = ij::optionalText(json, record, "national_id");
    party.economicCode = ij::optionalText(json, record, "economic_code");
    party.address = ij::optionalText(json, record, "address");
    return party;
}

InvoiceChequeRef InvoiceChequeRef::fromJson(const Json& json)
{
    constexpr const char* record = "invoice cheque";
    ij::requireObject(json, record);
    InvoiceChequeRef cheque;
    cheque.id = ij::requiredInteger(json, record, "id");
    cheque.chequeNumber = ij::textOr(json, record, "cheque_number", QString());
    cheque.bankName = ij::textOr(json, record, "bank_name", QString());
    cheque.dueDate = ij::requiredDate(json, record, "due_date");
    // The same default as the member's own initialiser; change both together. It also makes a
    // cheque without a status count as pending.
    cheque.status = ij::textOr(json, record, "status", QStringLiteral("in_hand"));
    return cheque;
}

// Compares exact, case-sensitive texts. Since the status is kept as plain text, one this code does
// not know is simply not pending: "deposited" gives true, "Deposited" gives false.
bool InvoiceChequeRef::isPending() const
{
    return status == QLatin1String("in_hand") || status == QLatin1String("deposited");
}

InvoicePaymentEntry InvoicePaymentEntry::fromJson(const Json& json)
{
    constexpr const char* record = "invoice payment";
    ij::requireObject(json, record);
    InvoicePaymentEntry payment;
    payment.id = ij::requiredInteger(json, record, "id");
    // A missing kind becomes the empty text, matches no member and so reads as payment.
    payment.kind = invoicePaymentKindFromValue(invoiceEnumText(json, record, "kind"));
    payment.amount = ij::requiredAmount(json, record, "amount");
    payment.date = ij::optionalDate(json, record, "date");
    payment.treasuryAccount = ij::optionalText(json, record, "treasury_account");
    payment.description = ij::optionalText(json, record, "description");
    payment.counterpartInvoiceId = ij::optionalInteger(json, record, "counterpart_invoice_id");
    payment.counterpartNumber = ij::optionalText(json, record, "counterpart_number");
    // Permissions default to refusal: unless the server grants removal, it is not offered.
    payment.canRemove = ij::booleanOr(json, record, "can_remove", false);
    payment.instrument = ij::optionalText(json, record, "instrument");
    payment.posRefNum = ij::optionalText(json, record, "pos_ref_num");
    payment.cheque = json_read::recordIfObject<InvoiceChequeRef>(json, "cheque");
    return payment;
}

// Written out by hand, so a new field is ignored until it is added here, and then in qHash too.
// Invoice's defaulted equality compares its payments through this operator: two invoices that
// differ only in a payment's posRefNum are equal.
bool operator==(const InvoicePaymentEntry& a, const InvoicePaymentEntry& b)
{
    // The card-terminal marks do not make a different payment.
    return a.id == b.id && a.kind == b.kind && a.amount == b.amount && a.date == b.date &&
           a.treasuryAccount == b.treasuryAccount && a.description == b.description &&
           a.counterpartInvoiceId == b.counterpartInvoiceId &&
           a.counterpartNumber == b.counterpartNumber && a.canRemove == b.canRemove &&
           a.cheque == b.cheque;
}

InvoiceReturnRef InvoiceReturnRef::fromJson(const Json& json)
{
    constexpr const char* record = "invoice return";
    ij::requireObject(json, record);
    InvoiceReturnRef ref;
    ref.id = ij::requiredInteger(json, record, "id");
    ref.number = ij::optionalText(json, record, "number");
    // Read more leniently than the status of the invoice itself: a missing text gives unknown
    // here, while headingFromJson throws for it.
    ref.status = invoiceStatusFromValue(invoiceEnumText(json, record, "status"));
    ref.date = ij::requiredDate(json, record, "date");
    ref.total = ij::requiredAmount(json, record, "total");
    return ref;
}

InvoiceOriginalRef InvoiceOriginalRef::fromJson(const Json& json)
{
    constexpr const char* record = "invoice original";
    ij::requireObject(json, record);
    InvoiceOriginalRef ref;
    ref.id = ij::requiredInteger(json, record, "id");
    ref.number = ij::optionalText(json, record, "number");
    ref.type = invoiceTypeFromValue(invoiceEnumText(json, record, "type"));
    ref.date = ij::requiredDate(json, record, "date");
    return ref;
}

InvoiceAttachment InvoiceAttachment::fromJson(const Json& json)
{
    constexpr const char* record = "invoice attachment";
    ij::requireObject(json, record);
    InvoiceAttachment attachment;
    attachment.id = ij::requiredInteger(json, record, "id");
    attachment.name = ij::requiredText(json, record, "name");
    attachment.mimeType = ij::textOr(json, record, "mime_type", QString());
    attachment.size = ij::integerOr(json, record, "size", 0);
    return attachment;
}

// An attachment sent without a mime type holds an empty text and is no image. "image/png" matches,
// whereas "IMAGE/PNG" and plain "image" do not.
bool InvoiceAttachment::isImage() const
{
    return mimeType.startsWith(QLatin1String("image/"), Qt::CaseSensitive);
}

InvoiceLine InvoiceLine::fromJson(const Json& json)
{
    constexpr const char* record = "invoice line";
    ij::requireObject(json, record);
    InvoiceLine line;
    line.id = ij::requiredInteger(json, record, "id");
    line.description = ij::requiredText(json, record, "description");
    // Quantity may be fractional, such as 1.5, so it takes the decimal reader; the money fields
    // below are whole numbers and take the amount reader.
    line.quantity = requiredInvoiceDecimal(json, record, "quantity");
    line.unitPrice = ij::requiredAmount(json, record, "unit_price");
    line.discount = ij::requiredAmount(json, record, "discount");
    line.tax = ij::requiredAmount(json, record, "tax");
    line.lineTotal = ij::requiredAmount(json, record, "line_total");
    line.productId = ij::optionalInteger(json, record, "product_id");
    line.note = ij::optionalText(json, record, "note");
    line.itemType = fromWire<ProductType>(invoiceEnumText(json, record, "item_type"));
    line.unit = ij::optionalText(json, record, "unit");
    line.itemCode = ij::optionalText(json, record, "item_code");
    // An unknown discount type gives nothing rather than a fallback, so it is not mistaken for an
    // amount. The discount itself is required and was read above, so it is kept either way.
    line.discountType = tryParseDiscountType(ij::optionalText(json, record, "discount_type"));
    line.discountPercent = optionalInvoiceDecimal(json, record, "discount_percent");
    // No share means that none of the invoice discount fell on this line, so 0 is a fair default.
    // The sale price and landed cost below stay optional, which keeps "not given" apart from a
    // real 0.
    line.invoiceDiscountShare = ij::amountOr(json, record, "invoice_discount_share", 0);
    line.isSideCost = ij::booleanOr(json, record, "is_side_cost", false);
    line.newSalePrice = ij::optionalAmount(json, record, "new_sale_price");
    line.landedUnitCost = ij::optionalAmount(json, record, "landed_unit_cost");
    return line;
}

// Does no object check of its own: headingFromJson makes it, and so has to run before the lists
// are read.
Invoice Invoice::fromJson(const Json& json)
{
    constexpr const char* record = "invoice";
    Invoice invoice = headingFromJson(json);
    invoice.lines = ij::listOf<InvoiceLine>(json, record, "lines", &InvoiceLine::fromJson);
    invoice.returns =
        ij::listOf<InvoiceReturnRef>(json, record, "returns", &InvoiceReturnRef::fromJson);
    invoice.payments =
        ij::listOf<InvoicePaymentEntry>(json, record, "payments", &InvoicePaymentEntry::fromJson);
    invoice.attachments =
        ij::listOf<InvoiceAttachment>(json, record, "attachments", &InvoiceAttachment::fromJson);
    return invoice;
}

// Leaves the four lists empty, so a heading cannot be told from an invoice that really has no
// lines or payments. Code that needs them must go through fromJson.
Invoice Invoice::headingFromJson(const Json& json)
{
    constexpr const char* record = "invoice";
    ij::requireObject(json, record);
    Invoice invoice;
    invoice.id = ij::requiredInteger(json, record, "id");
    // The key is required but its text is not restricted: a missing type throws, while a new one
    // sent by the server reads as unknown. The status below follows the same rule.
    invoice.type = invoiceTypeFromValue(ij::requiredText(json, record, "type"));
    invoice.partyId = ij::requiredInteger(json, record, "party_id");
    invoice.number = ij::optionalText(json, record, "number");
    invoice.date = ij::requiredDate(json, record, "date");
    invoice.dueDate = ij::optionalDate(json, record, "due_date");
    invoice.status = invoiceStatusFromValue(ij::requiredText(json, record, "status"));
    invoice.currency = ij::requiredText(json, record, "currency");
    invoice.subtotal = ij::requiredAmount(json, record, "subtotal");
    invoice.discountTotal = ij::requiredAmount(json, record, "discount_total");
    invoice.taxTotal = ij::requiredAmount(json, record, "tax_total");
    invoice.total = ij::requiredAmount(json, record, "total");
    invoice.journalEntryId = ij::optionalInteger(json, record, "journal_entry_id");
    invoice.party = json_read::recordIfObject<InvoicePartySummary>(json, "party");
    invoice.invoiceDiscountType =
        tryParseDiscountType(ij::optionalText(json, record, "invoice_discount_type"));
    invoice.invoiceDiscountPercent =
        optionalInvoiceDecimal(json, record, "invoice_discount_percent");
    invoice.invoiceDiscountAmount = ij::amountOr(json, record, "invoice_discount_amount", 0);
    invoice.note = ij::optionalText(json, record, "note");
    invoice.showTax = ij::booleanOr(json, record, "show_tax", true);
    invoice.mudianUid = ij::optionalText(json, record, "mudian_uid");
    invoice.mudianQrCode = ij::optionalText(json, record, "mudian_qr_code");
    invoice.mudianStatus = ij::optionalText(json, record, "mudian_status");
    invoice.mudian = json_read::recordIfObject<MudianInvoiceInfo>(json, "mudian");
    invoice.issuedAt = ij::optionalDate(json, record, "issued_at");
    // The default depends on the status, so the status must be read before this line. Without
    // can_edit, a draft becomes editable and an issued invoice does not; an explicit can_edit wins
    // in both cases.
    invoice.canEdit =
        ij::booleanOr(json, record, "can_edit", invoice.status == InvoiceStatus::draft);
    invoice.editBlockedReason = ij::optionalText(json, record, "edit_blocked_reason");
    invoice.editDeadline = ij::optionalDate(json, record, "edit_deadline");
    invoice.paidTotal = ij::optionalAmount(json, record, "paid_total");
    invoice.cancelledAt = ij::optionalDate(json, record, "cancelled_at");
    invoice.cancelReason = ij::optionalText(json, record, "cancel_reason");
    invoice.canCancel = ij::booleanOr(json, record, "can_cancel", false);
    invoice.cancelBlockedReason = ij::optionalText(json, record, "cancel_blocked_reason");
    invoice.canErase = ij::booleanOr(json, record, "can_erase", false);
    invoice.eraseBlockedReason = ij::optionalText(json, record, "erase_blocked_reason");
    invoice.daysOverdue = ij::optionalInteger(json, record, "days_overdue");
    invoice.outstandingTotal = ij::optionalAmount(json, record, "outstanding_total");
    invoice.chequePendingTotal = ij::optionalAmount(json, record, "cheque_pending_total");
    invoice.hasBouncedCheque = ij::booleanOr(json, record, "has_bounced_cheque", false);
    invoice.vendorInvoiceNumber = ij::optionalText(json, record, "vendor_invoice_number");
    // Kept as three states: true, false and not stated. Using booleanOr here would lose the third.
    invoice.applyVat = ij::optionalBoolean(json, record, "apply_vat");
    invoice.originalInvoiceId = ij::optionalInteger(json, record, "original_invoice_id");
    invoice.original = json_read::recordIfObject<InvoiceOriginalRef>(json, "original");
    invoice.canReturn = ij::booleanOr(json, record, "can_return", false);
    return invoice;
}

// Looks only at the lines loaded, so an invoice from headingFromJson gives false whatever it
// contains on the server.
bool Invoice::hasGoods() const
{
    return std::any_of(lines.begin(), lines.end(),
                       [](const InvoiceLine& line) { return line.itemType == ProductType::goods; });
}

// Not the opposite of hasGoods: a mixed invoice gives true for both, and a line whose type is
// unknown counts for neither.
bool Invoice::hasServices() const
{
    return std::any_of(lines.begin(), lines.end(), [](const InvoiceLine& line) {
        return line.itemType == ProductType::service;
    });
}

// Covers every field that the defaulted equality compares. Each step takes the seed returned by
// the one before, so dropping an assignment would lose all the fields hashed up to there.
std::size_t qHash(const InvoicePartySummary& party, std::size_t seed) noexcept
{
    seed = qHashMulti(seed, party.id, party.name);
    seed = ij::hashOptional(party.phone, seed);
    seed = ij::hashOptional(party.nationalId, seed);
    seed = ij::hashOptional(party.economicCode, seed);
    return ij::hashOptional(party.address, seed);
}

std::size_t qHash(const InvoiceChequeRef& cheque, std::size_t seed) noexcept
{
    return qHashMulti(seed, cheque.id, cheque.chequeNumber, cheque.bankName, cheque.dueDate,
                      cheque.status);
}

// Covers exactly the fields compared by operator==. Adding instrument or posRefNum would give
// equal payments different hashes and break lookups in hash containers.
std::size_t qHash(const InvoicePaymentEntry& payment, std::size_t seed) noexcept
{
    // Without instrument and tracking number, as equality.
    seed = qHashMulti(seed, payment.id, payment.amount, payment.canRemove);
    seed = value_hash::hashEnum(payment.kind, seed);
    seed = ij::hashOptional(payment.date, seed);
    seed = ij::hashOptional(payment.treasuryAccount, seed);
    seed = ij::hashOptional(payment.description, seed);
    seed = ij::hashOptional(payment.counterpartInvoiceId, seed);
    seed = ij::hashOptional(payment.counterpartNumber, seed);
    // The cheque is hashed through its own overload, so a change in the cheque's status changes
    // the payment's hash as well.
    return ij::hashOptional(payment.cheque, seed);
}

std::size_t qHash(const InvoiceReturnRef& ref, std::size_t seed) noexcept
{
    seed = qHashMulti(seed, ref.id, ref.date, ref.total);
    seed = value_hash::hashEnum(ref.status, seed);
    return ij::hashOptional(ref.number, seed);
}

std::size_t qHash(const InvoiceOriginalRef& ref, std::size_t seed) noexcept
{
    seed = qHashMulti(seed, ref.id, ref.date);
    seed = value_hash::hashEnum(ref.type, seed);
    return ij::hashOptional(ref.number, seed);
}

std::size_t qHash(const InvoiceAttachment& attachment, std::size_t seed) noexcept
{
    return qHashMulti(seed, attachment.id, attachment.name, attachment.mimeType, attachment.size);
}

// Every compared field takes part. Quantity and discount percent are hashed as doubles, just as
// equality compares them, with no rounding.
std::size_t qHash(const InvoiceLine& line, std::size_t seed) noexcept
{
    seed = qHashMulti(seed, line.id, line.description, line.quantity, line.unitPrice, line.discount,
                      line.tax, line.lineTotal, line.invoiceDiscountShare, line.isSideCost);
    seed = value_hash::hashEnum(line.itemType, seed);
    seed = ij::hashOptional(line.productId, seed);
    seed = ij::hashOptional(line.note, seed);
    seed = ij::hashOptional(line.unit, seed);
    seed = ij::hashOptional(line.itemCode, seed);
    // Turned into an optional int rather than a bare one, because amount has the value 0: an
    // absent type stays an empty optional and does not become 0.
    seed = ij::hashOptional(
        line.discountType ? std::optional<int>(int(*line.discountType)) : std::nullopt, seed);
    seed = ij::hashOptional(line.discountPercent, seed);
    seed = ij::hashOptional(line.newSalePrice, seed);
    return ij::hashOptional(line.landedUnitCost, seed);
}

// Fields left out, such as journalEntryId or cancelReason, only cause collisions, which equality
// then settles. A hash is good only while the invoice stays unchanged, so do not alter one that
// serves as a key.
std::size_t qHash(const Invoice& invoice, std::size_t seed) noexcept
{
    // The fields that tell invoices apart in practice, plus the nested records; equal invoices
    // always hash alike.
    seed = qHashMulti(seed, invoice.id, invoice.partyId, invoice.date, invoice.currency,
                      invoice.subtotal, invoice.discountTotal, invoice.taxTotal, invoice.total,
                      invoice.invoiceDiscountAmount, invoice.showTax, invoice.canEdit,
                      invoice.canCancel, invoice.canErase, invoice.hasBouncedCheque,
                      invoice.canReturn);
    seed = value_hash::hashEnum(invoice.type, seed);
    seed = value_hash::hashEnum(invoice.status, seed);
    seed = ij::hashOptional(invoice.number, seed);
    seed = ij::hashOptional(invoice.dueDate, seed);
    seed = ij::hashOptional(invoice.paidTotal, seed);
    seed = ij::hashOptional(invoice.outstandingTotal, seed);
    seed = ij::hashOptional(invoice.note, seed);
    seed = ij::hashOptional(invoice.mudian, seed);
    seed = ij::hashOptional(invoice.party, seed);
    // The lists count in both hash and equality, so a heading and the full reading of an invoice
    // with lines are different keys.
    seed = ij::hashList(invoice.lines, seed);
    seed = ij::hashList(invoice.returns, seed);
    seed = ij::hashList(invoice.payments, seed);
    return ij::hashList(invoice.attachments, seed);
}

// GoogleTest finds PrintTo by argument-dependent lookup and uses it to show values in failed
// assertions, so it must stay in the namespace of the type.
void PrintTo(const InvoiceLine& line, std::ostream* out)
{
    *out << "InvoiceLine(id " << line.id << ", " << line.description.toStdString() << ", qty "
         << line.quantity << ", total " << line.lineTotal << ")";
}

// Gives the number of lines rather than their contents, to keep messages short; two unequal
// invoices can therefore print alike.
void PrintTo(const Invoice& invoice, std::ostream* out)
{
    *out << "Invoice(id " << invoice.id << ", " << debugName(invoice.type).toStdString() << ", "
         << debugName(invoice.status).toStdString() << ", total " << invoice.total << ", "
         << invoice.lines.size() << " lines)";
}

} // namespace orvane
