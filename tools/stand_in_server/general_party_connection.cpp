// The general API's connected businesses, seller's side: the connection offered to one party.
#include "tools/stand_in_server/api.h"
#include "tools/stand_in_server/invoicing_rules.h"

namespace orvane::standin {

namespace {

Json partyConnectionJson(const PartyConnectionRecord* connection)
{
    // Never offered: an empty object.
    if (!connection)
        return Json::object();
    return Json{{"status", connection->status},
                {"ended_by", connection->endedBy ? Json(*connection->endedBy) : Json()}};
}

// Null means either an unparsable id or a party this business doesn't have, so callers answer both
// with the same 404.
const PartyRecord* connectionPartyOfCall(const Call& call)
{
    const auto id = parseId(call.param(1));
    return id ? findParty(*call.business, *id) : nullptr;
}

// The pointer leads into the business's own map and is good only while that record stays there.
const PartyConnectionRecord* connectionOf(const Business& business, std::int64_t partyId)
{
    const auto found = business.partyConnections.find(partyId);
    return found == business.partyConnections.end() ? nullptr : &found->second;
}

Reply showConnection(Call& call)
{
    const PartyRecord* party = connectionPartyOfCall(call);
    if (!party)
        return notFound("طرف‌حساب پیدا نشد.");
    return {200, Json{{"data", partyConnectionJson(connectionOf(*call.business, party->id))}}};
}

Reply offerConnection(Call& call)
{
    if (!hasPermission(call, "parties.manage"))
        return forbidden();
    const PartyRecord* party = connectionPartyOfCall(call);
    if (!party)
        return notFound("طرف‌حساب پیدا نشد.");
    // operator[] adds a record when there is none, and the reference lets the assignment below
    // write straight into the map. Any status but these two, such as "ended", can be offered
    // again.
    PartyConnectionRecord& connection = call.business->partyConnections[party->id];
    if (connection.status == "pending" || connection.status == "active")
        return withError(
            422, "already_connected",
            "برای این طرف‌حساب پیشنهاد اتصال ثبت شده است.");
    // Replacing the whole record also clears ended_by from an earlier ending.
    connection = PartyConnectionRecord{"pending", std::nullopt};
    call.store.say("connection offered to party " + std::to_string(party->id));
    return {200, Json{{"data", partyConnectionJson(&connection)}}};
}

// A pending offer is withdrawn (as if never made); a live connection ends by the seller.
Reply endPartyConnection(Call& call)
{
    if (!hasPermission(call, "parties.manage"))
        return forbidden();
    const PartyRecord* party = connectionPartyOfCall(call);
    if (!party)
        return notFound("طرف‌حساب پیدا نشد.");
    auto& connections = call.business->partyConnections;
    const auto connection = connections.find(party->id);
    if (connection == connections.end() ||
        (connection->second.status != "pending" && connection->second.status != "active"))
        return withError(422, "not_connected", "اتصالی برای لغو وجود ندارد.");
    // Erasing makes the next read return the empty object, while an ended connection stays
    // readable with "seller" as ended_by. The iterator is dead after the erase, so the log line
    // uses party->id.
    if (connection->second.status == "pending")
        connections.erase(connection);
    else
        connection->second = PartyConnectionRecord{"ended", "seller"};
    call.store.say("connection of party " + std::to_string(party->id) + " ended");
    return {200, Json{{"message", "انجام شد."}}};
}

// POST /_stand-in/party-connection {party_id, status, ended_by?}: what the customer's business
// did with an offer (accepted, declined, ended), for a test or the demo.
Reply setConnection(Call& call)
{
    const auto partyId = call.body.find("party_id");
    const std::optional<std::string> status = textField(call.body, "status");
    if (partyId == call.body.end() || !partyId->is_number_integer() || !status)
        return message(422, "party_id و status لازم است.");
    // The request names no business, so the first one holding this party id takes the record, even
    // with no offer before it.
    for (auto& [id, business] : call.store.businesses)
        if (findParty(business, partyId->get<std::int64_t>())) {
            business.partyConnections[partyId->get<std::int64_t>()] =
                PartyConnectionRecord{*status, textField(call.body, "ended_by")};
            return {200, Json{{"status", *status}}};
        }
    return message(404, "طرف‌حساب پیدا نشد.");
}

} // namespace

void addGeneralPartyConnectionRoutes(Routes& routes)
{
    routes.get(R"(/api/parties/(\d+)/connection)", Access::business, showConnection);
    routes.post(R"(/api/parties/(\d+)/connection)", Access::business, offerConnection);
    routes.del(R"(/api/parties/(\d+)/connection)", Access::business, endPartyConnection);
    routes.post("/_stand-in/party-connection", Access::open, setConnection);
}

} // namespace orvane::standin
