// Card terminals paired with the business and the remote card payment requests relayed to them.
// The stand-in has no terminal: a request stays where the client or the tests leave it.
#include "tools/stand_in_server/invoicing_rules.h"
#include "tools/stand_in_server/treasury_rules.h"

namespace orvane::standin {

namespace {

const char* const kRequestNotFound = "درخواست پرداخت پیدا نشد.";

Json terminalJson(const PosTerminalRecord& terminal)
{
    return Json{{"id", terminal.id},
                {"name", terminal.name},
                {"online", terminal.online},
                {"treasury_account_id", terminal.treasuryAccountId}};
}

Json requestJson(const PosRequestRecord& request)
{
    const auto optional = [](const std::optional<std::string>& text) {
        return text ? Json(*text) : Json(nullptr);
    };
    const bool open = request.status == "pending" || request.status == "delivered";
    return Json{{"id", request.id},
                {"status", request.status},
                {"invoice_id", request.invoiceId},
                {"amount", request.amount},
                {"can_cancel", open},
                {"ref_num", optional(request.refNum)},
                {"failure_message", optional(request.failureMessage)},
                {"verify_queued", false},
                {"terminal_id", optional(request.terminalId)},
                {"charged", request.status == "paid"},
                {"resolution", optional(request.resolution)}};
}

PosRequestRecord* requestOfCall(Call& call)
{
    auto& requests = call.business->treasury.requests;
    const auto found = requests.find(call.param(1));
    return found == requests.end() ? nullptr : &found->second;
}

Reply listTerminals(Call& call)
{
    Json data = Json::array();
    for (const auto& [id, terminal] : call.business->treasury.terminals)
        data.push_back(terminalJson(terminal));
    return {200, Json{{"data", data}, {"realtime", nullptr}}};
}

Reply pairTerminal(Call& call)
{
    FieldErrors errors;
    const std::string name = trimmed(textField(call.body, "name").value_or(""));
    if (name.empty())
        errors.add("name", "نام دستگاه را وارد کنید.");
    const Json account = call.body.value("treasury_account_id", Json());
    bool known = false;
    for (const TreasuryAccount& candidate : call.business->setup.treasuryAccounts)
        known = known || (account.is_number_integer() &&
                          candidate.id == account.get<std::int64_t>() && candidate.active);
    if (!known)
        errors.add("treasury_account_id", "حساب دریافت را انتخاب کنید.");
    if (!errors.empty())
        return errors.reply();
    auto& treasury = call.business->treasury;
    PosTerminalRecord terminal{"t-" + std::to_string(treasury.nextTerminal++), name,
                               account.get<std::int64_t>(), false};
    treasury.terminals[terminal.id] = terminal;
    return {201, Json{{"data", terminalJson(terminal)},
                      {"device_secret", call.store.randomHex(16)},
                      {"safety_poll_seconds", 15},
                      {"realtime", nullptr}}};
}

Reply unpairTerminal(Call& call)
{
    if (call.business->treasury.terminals.erase(call.param(1)) == 0)
        return notFound("دستگاه پیدا نشد.");
    return {200, Json{{"data", nullptr}}};
}

Reply createRequest(Call& call)
{
    if (call.request.get_header_value("Idempotency-Key").empty())
        return message(422, "کلید یکتایی (Idempotency-Key) لازم است.");
    Business& business = *call.business;
    const Json invoiceId = call.body.value("invoice_id", Json());
    const auto invoice = invoiceId.is_number_integer()
                             ? business.invoicing.invoices.find(invoiceId.get<std::int64_t>())
                             : business.invoicing.invoices.end();
    if (invoice == business.invoicing.invoices.end())
        return notFound("فاکتور پیدا نشد.");
    if (!isReceivableType(invoice->second.type) || outstandingAmount(invoice->second) <= 0)
        return message(
            422,
            "این فاکتور مانده‌ای برای دریافت با کارت ندارد.");
    PosRequestRecord request;
    if (const auto terminal = textField(call.body, "terminal_id")) {
        if (!business.treasury.terminals.contains(*terminal))
            return notFound("دستگاه پیدا نشد.");
        request.terminalId = terminal;
    } else if (business.treasury.terminals.empty()) {
        return message(422, "هیچ کارت‌خوانی وصل نیست.");
    }
    request.claim = call.body.value("claim", Json()) == true;
    request.id = "pr-" + std::to_string(business.treasury.nextRequest++);
    request.invoiceId = invoice->first;
    request.amount = outstandingAmount(invoice->second);
    business.treasury.requests[request.id] = request;
    return {201, Json{{"data", requestJson(request)}}};
}

Reply showRequest(Call& call)
{
    const PosRequestRecord* request = requestOfCall(call);
    return request ? Reply{200, Json{{"data", requestJson(*request)}}} : notFound(kRequestNotFound);
}

Reply cancelRequest(Call& call)
{
    PosRequestRecord* request = requestOfCall(call);
    if (!request)
        return notFound(kRequestNotFound);
    if (request->status != "pending" && request->status != "delivered")
        return message(422, "این درخواست دیگر لغو نمی‌شود.");
    request->status = "cancelled";
    return {200, Json{{"data", requestJson(*request)}}};
}

Reply unresolvedRequests(Call& call)
{
    Json data = Json::array();
    for (const auto& [id, request] : call.business->treasury.requests)
        if (request.status == "unresolved")
            data.push_back(requestJson(request));
    return {200, Json{{"data", data}}};
}

Reply dismissRequest(Call& call)
{
    PosRequestRecord* request = requestOfCall(call);
    if (!request)
        return notFound(kRequestNotFound);
    const auto resolution = textField(call.body, "resolution");
    if (resolution != "recorded_manually" && resolution != "not_charged") {
        FieldErrors errors;
        errors.add("resolution", "نتیجه باید ثبت دستی یا کسر نشده باشد.");
        return errors.reply();
    }
    if (request->status != "unresolved")
        return message(422, "این درخواست نامعلوم نیست.");
    request->status = "dismissed";
    request->resolution = resolution;
    return {200, Json{{"data", requestJson(*request)}}};
}

Reply realtimeAuth(Call& call)
{
    const auto socket = textField(call.body, "socket_id");
    const auto channel = textField(call.body, "channel_name");
    if (!socket || !channel)
        return message(422, "شناسه‌ی اتصال و نام کانال لازم است.");
    return {200, Json{{"auth", "stand-in:" + call.store.randomHex(16)}}};
}

} // namespace

void addGeneralPosRemoteRoutes(Routes& routes)
{
    routes.get("/api/pos-terminals", Access::business, listTerminals);
    routes.post("/api/pos-terminals", Access::business, idempotent(pairTerminal));
    routes.del(R"(/api/pos-terminals/([^/]+))", Access::business, idempotent(unpairTerminal));

    const std::string requests = "/api/pos-payment-requests";
    routes.post(requests, Access::business, idempotent(createRequest));
    routes.get(requests + "/unresolved", Access::business, unresolvedRequests);
    routes.post(requests + "/realtime-auth", Access::business, realtimeAuth);
    routes.get(requests + R"(/([^/]+))", Access::business, showRequest);
    routes.post(requests + R"(/([^/]+)/cancel)", Access::business, idempotent(cancelRequest));
    routes.post(requests + R"(/([^/]+)/dismiss)", Access::business, idempotent(dismissRequest));
}

} // namespace orvane::standin
