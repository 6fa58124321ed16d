/*
 * Reads the server's JSON about connections and received invoices into plain structs. Each
 * fromJson takes its fields through json_read with one shared record name, and the small helpers
 * fix this area's number rules so that every struct applies them alike. Lists are built from the
 * single readers: an invoice reads its lines through ReceivedLine, and the list answer reads its
 * invoices through ReceivedInvoice. Fields read as required have no fallback, while the others
 * stay empty or take a neutral default.
 */
#include "connected_business/connected_business_models.h"

#include "api/answer_data.h"

namespace orvane {

namespace {

constexpr const char* kConnectedRecord = "connected-business answer";

// Every integer of this area may come as a decimal and is truncated toward zero.
std::optional<qint64> connectedOptional(const Json& object, const char* key)
{
    // Truncation drops the fraction without rounding: 2.9 reads as 2 and -2.9 as -2.
    return json_read::optionalInteger(object, kConnectedRecord, key, json_read::Integer::truncated);
}

qint64 connectedRequired(const Json& object, const char* key)
{
    return json_read::requiredInteger(object, kConnectedRecord, key, json_read::Integer::truncated);
}

// Money, under the same rule; beyond ±json_read::kLargestAmount it fails.
std::optional<qint64> connectedAmount(const Json& object, const char* key)
{
    return json_read::optionalAmount(object, kConnectedRecord, key, json_read::Integer::truncated);
}

QString connectedTextOrEmpty(const Json& object, const char* key)
{
    // Folds a missing text into an empty one, so callers cannot tell the two apart; fields where
    // that matters use optionalText directly.
    return json_read::optionalText(object, kConnectedRecord, key).value_or(QString());
}

// A number or a text, read as its text; anything that does not read is 0.
double receivedQuantityOf(const Json& object)
{
    const Json* value = json_read::present(object, "quantity");
    if (!value)
        return 0;
    // Goes through text so that 2.5 and "2.5" give the same quantity, while "abc" gives 0 instead
    // of failing the whole invoice.
    return json_read::decimalFromText(json_read::lenientText(*value).toStdString()).value_or(0);
}

} // namespace

IncomingConnection IncomingConnection::fromJson(const Json& json)
{
    json_read::requireObject(json, kConnectedRecord);
    IncomingConnection connection;
    connection.id = json_read::requiredText(json, kConnectedRecord, "id");
    connection.status = json_read::requiredText(json, kConnectedRecord, "status");
    connection.sellerName = connectedTextOrEmpty(json, "seller_name");
    connection.supplierId = connectedOptional(json, "supplier_id");
    // Kept optional, so a count the server left out stays distinct from a count of 0.
    connection.pendingInvoices = connectedOptional(json, "pending_invoices");
    return connection;
}

ReceivedLine ReceivedLine::fromJson(const Json& json)
{
    json_read::requireObject(json, kConnectedRecord);
    ReceivedLine line;
    // The only field of a line read as required; a line without a description, quantity or price
    // is still accepted.
    line.index = connectedRequired(json, "index");
    line.description = connectedTextOrEmpty(json, "description");
    line.quantity = receivedQuantityOf(json);
    line.unit = json_read::optionalText(json, kConnectedRecord, "unit");
    line.unitPrice = connectedAmount(json, "unit_price").value_or(0);
    // Stays optional while the price and the line total default to 0, so "no discount given"
    // differs from a discount of 0.
    line.discount = connectedAmount(json, "discount");
    line.lineTotal = connectedAmount(json, "line_total").value_or(0);
    line.suggestedProductId = connectedOptional(json, "suggested_product_id");
    return line;
}

ReceivedInvoice ReceivedInvoice::fromJson(const Json& json)
{
    json_read::requireObject(json, kConnectedRecord);
    ReceivedInvoice invoice;
    invoice.id = json_read::requiredText(json, kConnectedRecord, "id");
    invoice.status = json_read::requiredText(json, kConnectedRecord, "status");
    invoice.sellerName = connectedTextOrEmpty(json, "seller_name");
    invoice.sellerNumber = json_read::optionalText(json, kConnectedRecord, "seller_number");
    invoice.date = json_read::requiredDateTime(json, kConnectedRecord, "date");
    invoice.dueDate = json_read::optionalDateTime(json, kConnectedRecord, "due_date");
    // Read as required, unlike the tax and discount totals: a missing total must not turn into an
    // invoice of 0 rials.
    invoice.total =
        json_read::requiredAmount(json, kConnectedRecord, "total", json_read::Integer::truncated);
    invoice.taxTotal = connectedAmount(json, "tax_total");
    invoice.discountTotal = connectedAmount(json, "discount_total");
    // Taken from the answer's own line_count and not compared with the lines read below, so the
    // two can differ.
    invoice.lineCount = connectedOptional(json, "line_count").value_or(0);
    invoice.importedInvoiceId = connectedOptional(json, "imported_invoice_id");
    invoice.sourceChange = json_read::optionalText(json, kConnectedRecord, "source_change");
    invoice.lines = json_read::optionalListOf<ReceivedLine>(json, kConnectedRecord, "lines");
    return invoice;
}

ReceivedInvoiceList ReceivedInvoiceList::fromAnswer(const Json& answer)
{
    ReceivedInvoiceList list;
    list.invoices = json_read::answerList<ReceivedInvoice>(answer, "received invoices answer");
    // Without a meta object the list still stands and pendingCount keeps its initial value; a meta
    // object lacking pending_count sets it to 0.
    if (const Json* meta = json_read::objectIfObject(json_read::present(answer, "meta")))
        list.pendingCount = connectedOptional(*meta, "pending_count").value_or(0);
    return list;
}

PartyConnection PartyConnection::fromJson(const Json& json)
{
    // The fields below are read from the object this returns, not from json directly. Both are
    // optional, so a connection may come back with neither a status nor the side that ended it.
    const Json& object = json_read::object(json, kConnectedRecord, "party connection");
    PartyConnection connection;
    connection.status = json_read::optionalText(object, kConnectedRecord, "status");
    connection.endedBy = json_read::optionalText(object, kConnectedRecord, "ended_by");
    return connection;
}

} // namespace orvane
