// Card terminals paired with the business and the remote card payment requests relayed to them.
// The stand-in has no terminal: a request stays where the client or the tests leave it, and
// POST /_stand-in/pos-payment-requests/<id> plays the terminal's outcome. Every change of a
// request is announced on its private channel of the realtime socket.
#include "tools/stand_in_server/invoicing_rules.h"
#include "tools/stand_in_server/treasury_rules.h"

namespace orvane::standin {

namespace {

// One text for showRequest, cancelRequest, dismissRequest and settleRequest, so an unknown id
// reads the same on each of these paths.
const char* const kRequestNotFound = "درخواست پرداخت پیدا نشد.";

Json terminalJson(const PosTerminalRecord& terminal)
{
    return Json{{"id", terminal.id},
                {"name", terminal.name},
                {"online", terminal.online},
                {"treasury_account_id", terminal.treasuryAccountId}};
}

// Several fields are derived from the status at the moment of the reply and are not stored, so a
// change of status needs no other update. A request that is "in_progress" gives can_cancel false
// and charged false; one that is "paid" gives charged true.
Json requestJson(const PosRequestRecord& request)
{
    // An empty optional becomes JSON null, so the key stays in the reply even when there is no
    // value.
    const auto optional = [](const std::optional<std::string>& text) {
        return text ? Json(*text) : Json(nullptr);
    };
    // Must name the same statuses as the check in cancelRequest, or clients would be offered a
    // cancel that is then refused.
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

// announce builds the channel name from this prefix and realtimeAuth takes the id back out of it,
// so both must keep using the same constant.
const std::string kChannelPrefix = "private-pos-request.";

// Tells the request's subscribers that it changed; they read it again.
void announce(Call& call, const PosRequestRecord& request)
{
    // Callers store the new status before calling, because the event carries the status found in
    // the record at this point.
    call.store.realtime.publish(kChannelPrefix + request.id, "pos.request.changed",
                                Json{{"id", request.id}, {"status", request.status}});
}

// Looks only among the requests of the calling business, so an id that belongs to another business
// gives nullptr and ends as 404. The pointer leads to the stored record itself: cancelRequest and
// dismissRequest change the request through it.
PosRequestRecord* requestOfCall(Call& call)
{
    auto& requests = call.business->treasury.requests;
    const auto found = requests.find(call.param(1));
    return found == requests.end() ? nullptr : &found->second;
}

// Sends the realtime settings beside the list, the same ones pairTerminal returns.
Reply listTerminals(Call& call)
{
    Json data = Json::array();
    for (const auto& [id, terminal] : call.business->treasury.terminals)
        data.push_back(terminalJson(terminal));
    return {200, Json{{"data", data}, {"realtime", call.store.realtime.config()}}};
}

// Checks the name and the account together, so one reply can carry both field errors, and stores
// nothing unless both pass. The device secret appears in this reply only and is not put in the
// terminal's record.
Reply pairTerminal(Call& call)
{
    FieldErrors errors;
    const std::string name = trimmed(textField(call.body, "name").value_or(""));
    if (name.empty())
        errors.add("name", "نام دستگاه را وارد کنید.");
    // A missing field becomes JSON null, which is not an integer, so it ends in the same error as
    // an unknown account.
    const Json account = call.body.value("treasury_account_id", Json());
    bool known = false;
    // The integer test comes before get, so a value of another type is never converted. An account
    // that exists but is inactive does not count as known.
    for (const TreasuryAccount& candidate : call.business->setup.treasuryAccounts)
        known = known || (account.is_number_integer() &&
                          candidate.id == account.get<std::int64_t>() && candidate.active);
    if (!known)
        errors.add("treasury_account_id", "حساب دریافت را انتخاب کنید.");
    if (!errors.empty())
        return errors.reply();
    auto& treasury = call.business->treasury;
    // The counter is read and then raised: at 3 the terminal becomes "t-3" and the next one "t-4",
    // so an id is not reused after unpairing. The account can be read as an integer here because
    // the check above let nothing else through. The terminal starts offline.
    PosTerminalRecord terminal{"t-" + std::to_string(treasury.nextTerminal++), name,
                               account.get<std::int64_t>(), false};
    treasury.terminals[terminal.id] = terminal;
    return {201, Json{{"data", terminalJson(terminal)},
                      {"device_secret", call.store.randomHex(16)},
                      {"safety_poll_seconds", 15},
                      {"realtime", call.store.realtime.config()}}};
}

Reply unpairTerminal(Call& call)
{
    // erase reports how many entries it removed, so lookup and removal are one step. Requests that
    // already name the terminal are left as they are.
    if (call.business->treasury.terminals.erase(call.param(1)) == 0)
        return notFound("دستگاه پیدا نشد.");
    return {200, Json{{"data", nullptr}}};
}

// Opens a request for the whole amount still owed on an invoice. All checks run before the record
// is built, so a refused call leaves no trace in the business. Creation is not announced; the
// caller learns the id from the reply.
Reply createRequest(Call& call)
{
    if (call.request.get_header_value("Idempotency-Key").empty())
        return message(422, "کلید یکتایی (Idempotency-Key) لازم است.");
    Business& business = *call.business;
    const Json invoiceId = call.body.value("invoice_id", Json());
    // An id that is missing or not an integer is turned into end(), so it takes the same 404 as an
    // unknown invoice.
    const auto invoice = invoiceId.is_number_integer()
                             ? business.invoicing.invoices.find(invoiceId.get<std::int64_t>())
                             : business.invoicing.invoices.end();
    if (invoice == business.invoicing.invoices.end())
        return notFound("فاکتور پیدا نشد.");
    // The amount must be above zero as well as the type fitting: a fully paid invoice is refused
    // here, so no request is made for 0.
    if (!isReceivableType(invoice->second.type) || outstandingAmount(invoice->second) <= 0)
        return message(
            422,
            "این فاکتور مانده‌ای برای دریافت با کارت ندارد.");
    PosRequestRecord request;
    // A named terminal must be paired with this business. Without a name it is enough that some
    // terminal is paired, and terminalId then stays empty and is shown as null.
    if (const auto terminal = textField(call.body, "terminal_id")) {
        if (!business.treasury.terminals.contains(*terminal))
            return notFound("دستگاه پیدا نشد.");
        request.terminalId = terminal;
    } else if (business.treasury.terminals.empty()) {
        return message(422, "هیچ کارت‌خوانی وصل نیست.");
    }
    // Only the JSON value true counts. A missing field is null and the text "true" is a string,
    // and both compare unequal.
    request.claim = call.body.value("claim", Json()) == true;
    // The number is taken after the last check, so refused calls use none up. Each business has
    // its own counter, which is why settleRequest may meet the same id twice.
    request.id = "pr-" + std::to_string(business.treasury.nextRequest++);
    request.invoiceId = invoice->first;
    // The amount is fixed now from the invoice, not taken from the client. Later payments on the
    // invoice do not change it.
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
    // Once the terminal has reported "in_progress", or the request has ended, it can no longer be
    // cancelled.
    if (request->status != "pending" && request->status != "delivered")
        return message(422, "این درخواست دیگر لغو نمی‌شود.");
    request->status = "cancelled";
    announce(call, *request);
    return {200, Json{{"data", requestJson(*request)}}};
}

// Lists what dismissRequest can close: both go by the status "unresolved".
Reply unresolvedRequests(Call& call)
{
    Json data = Json::array();
    for (const auto& [id, request] : call.business->treasury.requests)
        if (request.status == "unresolved")
            data.push_back(requestJson(request));
    return {200, Json{{"data", data}}};
}

// Closes an unresolved request with the user's account of what happened to the money. The
// resolution is checked before the status, so a wrong word gets a field error even on a request
// that is not unresolved.
Reply dismissRequest(Call& call)
{
    PosRequestRecord* request = requestOfCall(call);
    if (!request)
        return notFound(kRequestNotFound);
    const auto resolution = textField(call.body, "resolution");
    // An empty optional is unequal to both words, so a missing field is refused without a separate
    // test.
    if (resolution != "recorded_manually" && resolution != "not_charged") {
        FieldErrors errors;
        errors.add("resolution", "نتیجه باید ثبت دستی یا کسر نشده باشد.");
        return errors.reply();
    }
    if (request->status != "unresolved")
        return message(422, "این درخواست نامعلوم نیست.");
    // Status and resolution are both set before the announcement, so subscribers who read the
    // request again find the two together.
    request->status = "dismissed";
    request->resolution = resolution;
    announce(call, *request);
    return {200, Json{{"data", requestJson(*request)}}};
}

Reply realtimeAuth(Call& call)
{
    const auto socket = textField(call.body, "socket_id");
    const auto channel = textField(call.body, "channel_name");
    if (!socket || !channel)
        return message(422, "شناسه‌ی اتصال و نام کانال لازم است.");
    // A payment request's channel only for a request of this business.
    const bool requestChannel = channel->rfind(kChannelPrefix, 0) == 0;
    // The part after the prefix is the request id: "private-pos-request.pr-3" gives "pr-3", which
    // must be among this business's own requests.
    if (requestChannel &&
        !call.business->treasury.requests.contains(channel->substr(kChannelPrefix.size())))
        return message(403,
                       "اجازه‌ی گوش دادن به این کانال را ندارید.");
    // The signature is made from both the socket and the channel, so another connection or channel
    // needs a call of its own.
    const std::string signature = call.store.realtime.sign(*socket, *channel);
    return {200, Json{{"auth", signature}}};
}

// POST /_stand-in/pos-payment-requests/<id> {"status": "paid" | "failed"}, or "in_progress" for
// the card screen opened on the terminal, optionally with
// "tenant_id" (needed only when two businesses have a request of that id), "ref_num" and
// "failure_message": what the terminal would report, announced on the request's channel.
Reply settleRequest(Call& call)
{
    const std::string id = call.param(1);
    const auto status = textField(call.body, "status");
    if (status != "paid" && status != "failed" && status != "in_progress") {
        FieldErrors errors;
        errors.add("status", "وضعیت باید in_progress، paid یا failed باشد.");
        return errors.reply();
    }
    // Acts as a filter only when it is an integer; otherwise every business is searched.
    const Json tenant = call.body.value("tenant_id", Json());
    // Gathers all matches instead of stopping at the first, because "pr-1" can exist in several
    // businesses and picking one would settle the wrong request.
    std::vector<PosRequestRecord*> found;
    for (auto& [tenantId, business] : call.store.businesses) {
        if (tenant.is_number_integer() && tenant.get<std::int64_t>() != tenantId)
            continue;
        const auto request = business.treasury.requests.find(id);
        if (request != business.treasury.requests.end())
            found.push_back(&request->second);
    }
    if (found.empty())
        return notFound(kRequestNotFound);
    if (found.size() > 1)
        return message(
            422,
            "این شناسه در چند کسب‌وکار هست؛ tenant_id را بفرستید.");
    PosRequestRecord& request = *found.front();
    // "in_progress" is accepted as a starting point so that the outcome can follow it: pending,
    // in_progress, paid. After "paid" or "failed" a further call is refused with 422.
    if (request.status != "pending" && request.status != "delivered" &&
        request.status != "in_progress")
        return message(422, "این درخواست تمام شده است.");
    request.status = *status;
    // The argument of value_or is evaluated in any case, so twelve random digits are drawn even
    // when ref_num was sent.
    if (*status == "paid")
        request.refNum = textField(call.body, "ref_num").value_or(call.store.randomDigits(12));
    if (*status == "failed")
        request.failureMessage =
            textField(call.body, "failure_message").value_or("تراکنش ناموفق بود.");
    announce(call, request);
    call.store.say("pos payment request " + id + " " + *status);
    return {200, Json{{"data", requestJson(request)}}};
}

} // namespace

// The handlers under Access::business rely on call.business. settleRequest is open and does not
// use it, finding the request across the businesses instead. Calls that create, remove or change
// records for a business are wrapped in idempotent.
void addGeneralPosRemoteRoutes(Routes& routes)
{
    routes.get("/api/pos-terminals", Access::business, listTerminals);
    routes.post("/api/pos-terminals", Access::business, idempotent(pairTerminal));
    routes.del(R"(/api/pos-terminals/([^/]+))", Access::business, idempotent(unpairTerminal));

    const std::string requests = "/api/pos-payment-requests";
    routes.post(requests, Access::business, idempotent(createRequest));
    // The word "unresolved" would also fit the id pattern of showRequest, so this route is
    // registered ahead of it.
    routes.get(requests + "/unresolved", Access::business, unresolvedRequests);
    routes.post(requests + "/realtime-auth", Access::business, realtimeAuth);
    routes.get(requests + R"(/([^/]+))", Access::business, showRequest);
    routes.post(requests + R"(/([^/]+)/cancel)", Access::business, idempotent(cancelRequest));
    routes.post(requests + R"(/([^/]+)/dismiss)", Access::business, idempotent(dismissRequest));
    routes.post(R"(/_stand-in/pos-payment-requests/([^/]+))", Access::open, settleRequest);
}

} // namespace orvane::standin
