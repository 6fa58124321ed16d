// The general API's connected businesses, buyer's side: sellers' offers and the sales invoices
// connected sellers delivered.
#include "tools/stand_in_server/api.h"
#include "tools/stand_in_server/invoicing_rules.h"

#include <algorithm>
#include <cmath>

namespace orvane::standin {

namespace {

// Builds the buyer's view of connected sellers and turns a delivered invoice into a draft
// purchase. Handlers find their record inside the business's shared connection data and check its
// status before changing it. Offers go from pending to active or declined, and from active to
// ended; delivered invoices leave pending by being imported or dismissed. Accepting an offer fixes
// which supplier stands for the seller, and a later import books the purchase under that supplier.
// The JSON builders only read, so replies that need the new state are built after the change.
Json incomingConnectionJson(const ConnectionsData& data, const BuyerConnection& connection)
{
    const auto pendingInvoices =
        std::count_if(data.received.begin(), data.received.end(), [&](const DeliveredInvoice& r) {
            return r.connectionId == connection.id && r.status == "pending";
        });
    return Json{{"id", connection.id},
                {"status", connection.status},
                {"seller_name", connection.sellerName},
                {"supplier_id", connection.supplierId ? Json(*connection.supplierId) : Json()},
                {"pending_invoices", pendingInvoices}};
}

// Rounds to a whole amount, halves away from zero: quantity 1.5 at unit price 1001 gives 1501.5,
// so 1502. The price goes through double, which is exact for whole numbers up to 2^53.
std::int64_t lineTotalOf(const DeliveredLine& line)
{
    return std::llround(line.quantity * static_cast<double>(line.unitPrice));
}

// Joins a delivered invoice with its seller's connection for the name and works out the totals on
// the fly; nothing is written back.
Json receivedInvoiceJson(const ConnectionsData& data, const DeliveredInvoice& invoice)
{
    // The search may end without a match, so the result has to be compared with end() before use;
    // the seller name then falls back to an empty string.
    const auto connection =
        std::find_if(data.incoming.begin(), data.incoming.end(),
                     [&](const BuyerConnection& c) { return c.id == invoice.connectionId; });
    Json lines = Json::array();
    std::int64_t total = 0;
    for (const DeliveredLine& line : invoice.lines) {
        // Sums the already rounded line totals, so the invoice total agrees with the lines shown.
        // Two lines of 1501.5 give 1502 + 1502 = 3004, not the 3003 that rounding once at the end
        // would give.
        total += lineTotalOf(line);
        lines.push_back(Json{{"index", line.index},
                             {"description", line.description},
                             {"quantity", line.quantity},
                             {"unit", line.unit},
                             {"unit_price", line.unitPrice},
                             {"discount", 0},
                             {"line_total", lineTotalOf(line)},
                             {"suggested_product_id",
                              line.suggestedProductId ? Json(*line.suggestedProductId) : Json()}});
    }
    // Tax and discount are reported as zero, so the total is purely quantity times price. Optional
    // values that are unset become JSON null rather than being left out.
    return Json{{"id", invoice.id},
                {"status", invoice.status},
                {"seller_name", connection == data.incoming.end() ? "" : connection->sellerName},
                {"seller_number", invoice.sellerNumber},
                {"date", invoice.date},
                {"due_date", invoice.dueDate ? Json(*invoice.dueDate) : Json()},
                {"total", total},
                {"tax_total", 0},
                {"discount_total", 0},
                {"line_count", invoice.lines.size()},
                {"imported_invoice_id",
                 invoice.importedInvoiceId ? Json(*invoice.importedInvoiceId) : Json()},
                {"source_change", invoice.status == "cancelled" ? Json("cancelled") : Json()},
                {"lines", lines}};
}

Reply listIncoming(Call& call)
{
    const ConnectionsData& data = call.business->connections;
    Json connections = Json::array();
    for (const BuyerConnection& connection : data.incoming)
        connections.push_back(incomingConnectionJson(data, connection));
    return {200, Json{{"data", connections}}};
}

// Newest first, filtered by `status` when asked; the pending count is over the whole inbox.
Reply listReceived(Call& call)
{
    const ConnectionsData& data = call.business->connections;
    const std::string status = call.request.get_param_value("status");
    Json invoices = Json::array();
    std::int64_t pending = 0;
    // Walks the list from the back without comparing dates, so the order rests on deliveries being
    // stored oldest first.
    for (auto it = data.received.rbegin(); it != data.received.rend(); ++it) {
        // Counted before the filter is applied: with two pending and three imported invoices,
        // asking for imported ones still reports a pending count of 2.
        if (it->status == "pending")
            ++pending;
        if (status.empty() || it->status == status)
            invoices.push_back(receivedInvoiceJson(data, *it));
    }
    return {200, Json{{"data", invoices}, {"meta", Json{{"pending_count", pending}}}}};
}

// Looks up the connection by the id captured in the route. The pointer refers to the stored
// element, so handlers change the business's data directly; null means no such id.
BuyerConnection* connectionOf(Call& call)
{
    for (BuyerConnection& connection : call.business->connections.incoming)
        if (connection.id == call.param(1))
            return &connection;
    return nullptr;
}

// Same lookup for delivered invoices, again giving a pointer to the stored record, or null when
// the id is unknown.
DeliveredInvoice* receivedOf(Call& call)
{
    for (DeliveredInvoice& invoice : call.business->connections.received)
        if (invoice.id == call.param(1))
            return &invoice;
    return nullptr;
}

// The buyer's supplier for a seller: made once, named after the seller.
std::int64_t supplierFor(Business& business, BuyerConnection& connection)
{
    // A remembered supplier id counts only while that party can still be found; otherwise a new
    // supplier is made below and the connection is pointed at it.
    if (connection.supplierId && findParty(business, *connection.supplierId))
        return *connection.supplierId;
    InvoicingData& data = business.invoicing;
    PartyRecord party;
    party.id = data.nextPartyId++;
    party.type = "supplier";
    party.name = connection.sellerName;
    data.parties[party.id] = party;
    // Remembering the id is what makes later calls reuse this supplier instead of adding another
    // with the same name.
    connection.supplierId = party.id;
    return party.id;
}

// To a new supplier named after the seller, or to one the buyer picks (`party_id`).
Reply acceptConnection(Call& call)
{
    BuyerConnection* connection = connectionOf(call);
    if (!connection)
        return notFound("پیشنهاد اتصال پیدا نشد.");
    // Only a pending offer can be answered, so a repeated accept, or one after a decline, gets 422
    // and leaves the supplier link alone.
    if (connection->status != "pending")
        return withError(422, "not_pending", "این پیشنهاد دیگر منتظر پاسخ نیست.");
    if (const Json* party = call.body.contains("party_id") ? &call.body["party_id"] : nullptr) {
        // A party_id that is not an integer, null included, is treated like an unknown party and
        // yields a field error instead of a failed conversion.
        const PartyRecord* picked = party->is_number_integer()
                                        ? findParty(*call.business, party->get<std::int64_t>())
                                        : nullptr;
        // Rejects only parties typed "customer"; a party of another type may stand for the seller.
        // Returning here leaves the offer pending, so the buyer can try again.
        if (!picked || picked->type == "customer") {
            FieldErrors errors;
            errors.add("party_id", "تأمین‌کننده پیدا نشد.");
            return errors.reply();
        }
        connection->supplierId = picked->id;
    } else {
        supplierFor(*call.business, *connection);
    }
    connection->status = "active";
    return {200, Json{{"data", incomingConnectionJson(call.business->connections, *connection)}}};
}

Reply declineConnection(Call& call)
{
    BuyerConnection* connection = connectionOf(call);
    if (!connection)
        return notFound("پیشنهاد اتصال پیدا نشد.");
    if (connection->status != "pending")
        return withError(422, "not_pending", "این پیشنهاد دیگر منتظر پاسخ نیست.");
    connection->status = "declined";
    return {200, Json::object()};
}

// Only an active connection can be ended. The supplier link and the invoices already delivered
// stay as they are.
Reply endIncomingConnection(Call& call)
{
    BuyerConnection* connection = connectionOf(call);
    if (!connection)
        return notFound("اتصال پیدا نشد.");
    if (connection->status != "active")
        return withError(422, "not_active", "این اتصال برقرار نیست.");
    connection->status = "ended";
    return {200, Json::object()};
}

Reply getReceived(Call& call)
{
    const DeliveredInvoice* invoice = receivedOf(call);
    if (!invoice)
        return notFound("فاکتور دریافتی پیدا نشد.");
    return {200, Json{{"data", receivedInvoiceJson(call.business->connections, *invoice)}}};
}

// Every line of the received invoice tied to one of the buyer's products; the draft purchase
// takes the seller's quantities and prices under the seller's supplier.
Reply importReceived(Call& call)
{
    DeliveredInvoice* received = receivedOf(call);
    if (!received)
        return notFound("فاکتور دریافتی پیدا نشد.");
    // Imported, dismissed and cancelled invoices stop here, which keeps one delivery from
    // producing two purchases.
    if (received->status != "pending")
        return withError(422, "not_pending", "این فاکتور دیگر منتظر بررسی نیست.");
    Business& business = *call.business;
    std::map<std::int64_t, std::int64_t> products; // line index to product id
    const Json* lines = call.body.contains("lines") ? &call.body["lines"] : nullptr;
    // Collects the buyer's choices by line index. Entries that lack an integer index or product_id
    // are skipped, and a later entry for the same index wins: index 1 with product 5, then product
    // 7, leaves 7.
    if (lines && lines->is_array())
        for (const Json& item : *lines)
            if (item.is_object() && item.value("index", Json()).is_number_integer() &&
                item.value("product_id", Json()).is_number_integer())
                products[item["index"].get<std::int64_t>()] =
                    item["product_id"].get<std::int64_t>();
    FieldErrors errors;
    // Checks go by the invoice's own lines, so choices for an index it doesn't have are ignored,
    // while a line without a choice is an error.
    for (const DeliveredLine& line : received->lines) {
        const auto chosen = products.find(line.index);
        if (chosen == products.end())
            errors.add("lines", "هر ردیف باید به یک کالا وصل شود.");
        else if (!business.catalog.products.contains(chosen->second))
            errors.add("lines", "کالای انتخاب‌شده پیدا نشد.");
    }
    if (received->lines.empty())
        errors.add("lines", "این فاکتور ردیفی ندارد.");
    // Nothing has been written up to this point, so a rejected import uses up no ids and creates
    // no supplier.
    if (!errors.empty())
        return errors.reply();

    auto connection =
        std::find_if(business.connections.incoming.begin(), business.connections.incoming.end(),
                     [&](const BuyerConnection& c) { return c.id == received->connectionId; });
    if (connection == business.connections.incoming.end())
        return notFound("فروشنده‌ی این فاکتور پیدا نشد.");
    InvoicingData& data = business.invoicing;
    InvoiceRecord purchase;
    purchase.type = "purchase";
    // May create the supplier if the earlier one is gone, which is why it comes after the checks
    // that can refuse the import. The connection's status isn't consulted, so a pending invoice
    // can be imported after the connection has ended.
    purchase.partyId = supplierFor(business, *connection);
    // A delivery date that can't be parsed falls back to the store's current day.
    purchase.date = parseDay(received->date).value_or(today(call.store));
    if (received->dueDate)
        purchase.dueDate = parseDay(*received->dueDate);
    purchase.vendorInvoiceNumber = received->sellerNumber;
    for (const DeliveredLine& line : received->lines) {
        // Both at() calls rely on the validation above: the line has a choice and the chosen
        // product is in the catalog.
        const CatalogProduct& product = business.catalog.products.at(products.at(line.index));
        InvoiceLineRecord record;
        record.id = data.nextLineId++;
        record.productId = product.id;
        // Description, type, unit and code come from the buyer's catalog, not the seller's line;
        // only quantity and price are the seller's.
        record.description = product.name;
        record.itemType = product.type;
        record.unit = product.unit;
        record.itemCode = product.code;
        record.quantity = line.quantity;
        record.unitPrice = line.unitPrice;
        purchase.lines.push_back(std::move(record));
    }
    // Totals have to be computed before the record is stored, because the map receives a copy and
    // later changes to the local one would not reach it.
    computeTotals(business, purchase);
    purchase.id = data.nextInvoiceId++;
    data.invoices[purchase.id] = purchase;
    // Leaving pending blocks a second import or a dismissal, and the stored id lets the received
    // invoice point to its purchase.
    received->status = "imported";
    received->importedInvoiceId = purchase.id;
    call.store.say("received invoice " + received->id + " imported as purchase " +
                   std::to_string(purchase.id));
    return {201, Json{{"data", Json{{"id", purchase.id}}}}};
}

// Takes a pending invoice out of the inbox count without creating a purchase; the record stays and
// can still be listed.
Reply dismissReceived(Call& call)
{
    DeliveredInvoice* received = receivedOf(call);
    if (!received)
        return notFound("فاکتور دریافتی پیدا نشد.");
    if (received->status != "pending")
        return withError(422, "not_pending", "این فاکتور دیگر منتظر بررسی نیست.");
    received->status = "dismissed";
    return {200, Json::object()};
}

} // namespace

// The single capture group in these patterns is what the lookups read as param(1). It excludes
// slashes, so an id can't swallow a trailing action such as /import.
void addGeneralConnectionRoutes(Routes& routes)
{
    routes.get("/api/connections/incoming", Access::business, listIncoming);
    routes.post(R"(/api/connections/incoming/([^/]+)/accept)", Access::business, acceptConnection);
    routes.post(R"(/api/connections/incoming/([^/]+)/decline)", Access::business,
                declineConnection);
    routes.del(R"(/api/connections/incoming/([^/]+))", Access::business, endIncomingConnection);
    routes.get("/api/received-invoices", Access::business, listReceived);
    routes.get(R"(/api/received-invoices/([^/]+))", Access::business, getReceived);
    routes.post(R"(/api/received-invoices/([^/]+)/import)", Access::business, importReceived);
    routes.post(R"(/api/received-invoices/([^/]+)/dismiss)", Access::business, dismissReceived);
}

} // namespace orvane::standin
