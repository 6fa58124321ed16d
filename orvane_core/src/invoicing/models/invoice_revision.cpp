/*
 * Reads the change history of an invoice from an answer body. invoiceRevisionsFromBody finds the
 * data list, InvoiceRevision::fromJson reads one entry with a snapshot for each side, and each
 * snapshot reads its lines. A failure at any level throws out through the levels above it, so a
 * caller gets the whole history or none.
 */
#include "invoicing/models/invoice_revision.h"

#include "api/answer_data.h"
#include "api/json_read.h"
#include "invoicing/models/invoice.h"
#include "invoicing/models/invoice_json_fields.h"

#include <QHashFunctions>

#include <ostream>
#include <stdexcept>

namespace orvane {

namespace ij = invoicejson;

InvoiceRevisionLine InvoiceRevisionLine::fromJson(const Json& json)
{
    constexpr const char* record = "revision line";
    ij::requireObject(json, record);
    InvoiceRevisionLine line;
    line.description = ij::textOr(json, record, "description", QString());
    const Json& quantity = json_read::required(json, record, "quantity");
    // The error of parseDecimal is replaced by one that names this record and key, like the other
    // readers' errors.
    try {
        line.quantity = invoice::parseDecimal(quantity);
    } catch (const MalformedAnswer&) {
        ij::fail(record, "quantity", "is not a decimal");
    }
    line.unitPrice = ij::requiredAmount(json, record, "unit_price");
    line.discount = ij::amountOr(json, record, "discount", 0);
    line.lineTotal = ij::requiredAmount(json, record, "line_total");
    return line;
}

InvoiceSnapshot InvoiceSnapshot::fromJson(const Json& json)
{
    constexpr const char* record = "revision snapshot";
    ij::requireObject(json, record);
    InvoiceSnapshot snapshot;
    snapshot.partyName = ij::optionalText(json, record, "party_name");
    // Read for their shape only.
    ij::requiredDate(json, record, "date");
    // The results are dropped, but a wrong type or an unparsable date here still throws; a missing
    // due date or note does not.
    ij::optionalDate(json, record, "due_date");
    ij::optionalText(json, record, "note");
    snapshot.total = ij::requiredAmount(json, record, "total");
    snapshot.lines =
        ij::listOf<InvoiceRevisionLine>(json, record, "lines", &InvoiceRevisionLine::fromJson);
    return snapshot;
}

InvoiceRevision InvoiceRevision::fromJson(const Json& json)
{
    constexpr const char* record = "revision";
    ij::requireObject(json, record);
    InvoiceRevision revision;
    revision.id = ij::requiredInteger(json, record, "id");
    revision.createdAt = ij::requiredDate(json, record, "created_at");
    ij::optionalInteger(json, record, "hub_user_id");
    // Only the exact text "cancel" marks a cancellation. A missing kind, another text or a value
    // that is no text reads as an edit instead of throwing.
    revision.isCancellation =
        json_read::textIfText(json_read::present(json, "kind")) == QLatin1StringView("cancel");
    revision.before = InvoiceSnapshot::fromJson(json_read::requiredObject(json, record, "before"));
    revision.after = InvoiceSnapshot::fromJson(json_read::requiredObject(json, record, "after"));
    return revision;
}

bool InvoiceRevision::partyChanged() const
{
    // Compares optionals, so an empty name and an absent one also count as different.
    return before.partyName != after.partyName;
}

std::vector<InvoiceRevision> invoiceRevisionsFromBody(const Json& body)
{
    const Json& data = json_read::answerData(body, "revisions",
                                             {.shape = json_read::AnswerDataRules::Shape::list});
    return json_read::listOf<InvoiceRevision>(data, "revisions", "data");
}

// Uses the five fields the defaulted operator== compares, so equal lines hash alike.
std::size_t qHash(const InvoiceRevisionLine& line, std::size_t seed) noexcept
{
    return qHashMulti(seed, line.description, line.quantity, line.unitPrice, line.discount,
                      line.lineTotal);
}

void PrintTo(const InvoiceRevisionLine& line, std::ostream* out)
{
    *out << "InvoiceRevisionLine(" << line.description.toStdString() << ", " << line.quantity
         << " x " << line.unitPrice << " - " << line.discount << " = " << line.lineTotal << ")";
}

} // namespace orvane
