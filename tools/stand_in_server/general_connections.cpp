// The general API's connected businesses, buyer's side: sellers' offers and the sales invoices
// connected sellers delivered.
#include "tools/stand_in_server/api.h"

#include <algorithm>
#include <cmath>

namespace orvane::standin {

namespace {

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

std::int64_t lineTotalOf(const DeliveredLine& line)
{
    return std::llround(line.quantity * static_cast<double>(line.unitPrice));
}

Json receivedInvoiceJson(const ConnectionsData& data, const DeliveredInvoice& invoice)
{
    const auto connection =
        std::find_if(data.incoming.begin(), data.incoming.end(),
                     [&](const BuyerConnection& c) { return c.id == invoice.connectionId; });
    Json lines = Json::array();
    std::int64_t total = 0;
    for (const DeliveredLine& line : invoice.lines) {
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
                {"imported_invoice_id", nullptr},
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
    for (auto it = data.received.rbegin(); it != data.received.rend(); ++it) {
        if (it->status == "pending")
            ++pending;
        if (status.empty() || it->status == status)
            invoices.push_back(receivedInvoiceJson(data, *it));
    }
    return {200, Json{{"data", invoices}, {"meta", Json{{"pending_count", pending}}}}};
}

} // namespace

void addGeneralConnectionRoutes(Routes& routes)
{
    routes.get("/api/connections/incoming", Access::business, listIncoming);
    routes.get("/api/received-invoices", Access::business, listReceived);
}

} // namespace orvane::standin
