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
    const Json& quantity = ij::valueAt(json, "quantity");
    if (quantity.is_null())
        ij::fail(record, "quantity", "is missing");
    try {
        line.quantity = invoice::parseDecimal(quantity);
    } catch (const MalformedAnswer&) {
        ij::fail(record, "quantity", "is not a decimal");
    }
    line.unitPrice = ij::requiredInteger(json, record, "unit_price");
    line.discount = ij::integerOr(json, record, "discount", 0);
    line.lineTotal = ij::requiredInteger(json, record, "line_total");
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
    ij::optionalDate(json, record, "due_date");
    ij::optionalText(json, record, "note");
    snapshot.total = ij::requiredInteger(json, record, "total");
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
    const Json& kind = ij::valueAt(json, "kind");
    revision.isCancellation = kind.is_string() && kind.get<std::string>() == "cancel";
    for (const char* side : {"before", "after"}) {
        if (!ij::valueAt(json, side).is_object())
            ij::fail(record, side, "is not an object");
    }
    revision.before = InvoiceSnapshot::fromJson(json.at("before"));
    revision.after = InvoiceSnapshot::fromJson(json.at("after"));
    return revision;
}

bool InvoiceRevision::partyChanged() const
{
    return before.partyName != after.partyName;
}

std::vector<InvoiceRevision> invoiceRevisionsFromBody(const Json& body)
{
    json_read::answerData(body, "revisions", {.shape = json_read::AnswerDataRules::Shape::list});
    return ij::listOf<InvoiceRevision>(body, "revisions", "data", &InvoiceRevision::fromJson);
}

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
