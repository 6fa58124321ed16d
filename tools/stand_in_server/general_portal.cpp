// The general API's customer portal: the accounts other businesses keep for the signed-in
// user's mobile number, and a business's invitations of its parties to their portal view.
#include "tools/stand_in_server/api.h"
#include "tools/stand_in_server/invoicing_rules.h"

#include <algorithm>
#include <vector>

namespace orvane::standin {

namespace {

const char* const kPortalBase = "https://portal.orvane.example/p/";

Json portalAccountJson(const PortalAccount& account)
{
    return Json{{"id", account.id},
                {"shop_name", account.shopName},
                {"balance", Json{{"net", account.net}, {"direction", account.direction}}},
                {"confirmation", nullptr}};
}

Reply listAccounts(Call& call)
{
    Json accounts = Json::array();
    for (const PortalAccount& account : call.store.portalAccounts)
        if (account.mobile == call.user->mobile)
            accounts.push_back(portalAccountJson(account));
    return {200, Json{{"data", accounts}}};
}

// An Iranian mobile number in any usual spelling, as 09xxxxxxxxx; nothing for any other.
std::optional<std::string> mobileOf(const std::optional<std::string>& phone)
{
    if (!phone)
        return std::nullopt;
    std::string digits;
    for (const char c : latinDigits(*phone))
        if (c >= '0' && c <= '9')
            digits += c;
    if (digits.starts_with("0098"))
        digits = "0" + digits.substr(4);
    else if (digits.starts_with("98") && digits.size() == 12)
        digits = "0" + digits.substr(2);
    else if (digits.size() == 10 && digits.starts_with('9'))
        digits = "0" + digits;
    if (digits.size() != 11 || !digits.starts_with("09"))
        return std::nullopt;
    return digits;
}

Json optionalText(const std::optional<std::string>& text)
{
    return text ? Json(*text) : Json(nullptr);
}

Json partyPortalJson(const PartyRecord& party, const PartyPortalRecord* portal)
{
    // A revoked link leaves its send history behind but no working link.
    if (!portal || portal->token.empty())
        return Json{{"enabled", false},
                    {"link", nullptr},
                    {"phone", optionalText(party.phone)},
                    {"view_count", 0},
                    {"last_viewed_at", nullptr},
                    {"last_invited_at", nullptr},
                    {"last_invite_channel", nullptr},
                    {"last_invite_status", nullptr},
                    {"confirmation", nullptr},
                    {"thank_you_opted_out", false},
                    {"invite_count", 0}};
    return Json{
        {"enabled", true},
        {"link", kPortalBase + portal->token},
        {"phone", optionalText(party.phone)},
        {"view_count", portal->viewCount},
        {"last_viewed_at", nullptr},
        {"last_invited_at",
         portal->lastInvitedAt ? Json(instantText(*portal->lastInvitedAt)) : Json(nullptr)},
        {"last_invite_channel", optionalText(portal->lastInviteChannel)},
        {"last_invite_status", optionalText(portal->lastInviteStatus)},
        {"confirmation", nullptr},
        {"thank_you_opted_out", false},
        {"invite_count", portal->inviteCount},
    };
}

const PartyRecord* portalPartyOfCall(const Call& call)
{
    const auto id = parseId(call.param(1));
    return id ? findParty(*call.business, *id) : nullptr;
}

Reply showPartyPortal(Call& call)
{
    const PartyRecord* party = portalPartyOfCall(call);
    if (!party)
        return notFound("طرف‌حساب پیدا نشد.");
    const auto& portals = call.business->partyPortals;
    const auto portal = portals.find(party->id);
    return {200, Json{{"data", partyPortalJson(
                                   *party, portal == portals.end() ? nullptr : &portal->second)}}};
}

// POST /api/parties/{id}/portal/invite: makes the link when there is none and tries to send it.
// The message names the business as the server knows it; the client's `shop_name` is not used,
// so a stale or empty name on the client never reaches the party.
Reply inviteParty(Call& call)
{
    if (!hasPermission(call, "parties.manage"))
        return forbidden();
    const PartyRecord* party = portalPartyOfCall(call);
    if (!party)
        return notFound("طرف‌حساب پیدا نشد.");
    const std::optional<std::string> mobile = mobileOf(party->phone);
    if (!mobile)
        return withError(
            422, "no_mobile",
            "شماره‌ی موبایل این طرف‌حساب ثبت نشده است.");
    PartyPortalRecord& portal = call.business->partyPortals[party->id];
    if (portal.token.empty())
        portal.token = call.store.randomHex(12);
    const PortalInviteOutcome& outcome = call.store.portalInviteOutcome;
    portal.lastInviteChannel = outcome.channel;
    portal.lastInviteStatus = outcome.status;
    if (outcome.status == "sent") {
        portal.lastInvitedAt = call.store.now();
        ++portal.inviteCount;
        const PartyFigures figures = partyFigures(*call.business, *party, today(call.store));
        call.store.say("portal invite to " + *mobile + " via " + outcome.channel + ": " +
                       call.business->name + " | " + std::to_string(figures.balance) + " | " +
                       kPortalBase + portal.token);
    }
    return {200, Json{{"data", partyPortalJson(*party, &portal)}}};
}

// POST /api/parties/{id}/portal: a new link, replacing none (after a revoke, a fresh one).
Reply enablePartyPortal(Call& call)
{
    if (!hasPermission(call, "parties.manage"))
        return forbidden();
    const PartyRecord* party = portalPartyOfCall(call);
    if (!party)
        return notFound("طرف‌حساب پیدا نشد.");
    if (!mobileOf(party->phone))
        return withError(
            422, "no_mobile",
            "شماره‌ی موبایل این طرف‌حساب ثبت نشده است.");
    PartyPortalRecord& portal = call.business->partyPortals[party->id];
    if (portal.token.empty())
        portal.token = call.store.randomHex(12);
    call.store.say("portal link of party " + std::to_string(party->id) + " enabled");
    return {200, Json{{"data", partyPortalJson(*party, &portal)}}};
}

// DELETE /api/parties/{id}/portal: the link stops working; its history stays.
Reply revokePartyPortal(Call& call)
{
    if (!hasPermission(call, "parties.manage"))
        return forbidden();
    const PartyRecord* party = portalPartyOfCall(call);
    if (!party)
        return notFound("طرف‌حساب پیدا نشد.");
    auto& portals = call.business->partyPortals;
    const auto portal = portals.find(party->id);
    if (portal != portals.end())
        portal->second.token.clear();
    call.store.say("portal link of party " + std::to_string(party->id) + " revoked");
    return {200, Json{{"message", "لینک لغو شد."}}};
}

// Toman per message, as the stand-in prices a service message.
constexpr std::int64_t kTomanPerMessage = 150;
constexpr std::size_t kMaxBulkParties = 200;

// POST /api/party-portal/invitations {party_ids, shop_name, dry_run}: counts who gets a message
// and what it costs; for real, makes each link and queues one message per eligible party.
Reply inviteParties(Call& call)
{
    if (!hasPermission(call, "parties.manage"))
        return forbidden();
    const auto ids = call.body.find("party_ids");
    bool dryRunWrong = false;
    const std::optional<bool> dryRun = boolField(call.body, "dry_run", &dryRunWrong);
    FieldErrors errors;
    if (ids == call.body.end() || !ids->is_array() || ids->empty() || ids->size() > kMaxBulkParties)
        errors.add("party_ids", "بین ۱ تا ۲۰۰ طرف‌حساب انتخاب کنید.");
    else
        for (const Json& id : *ids)
            if (!id.is_number_integer()) {
                errors.add("party_ids", "شناسه‌ی طرف‌حساب نامعتبر است.");
                break;
            }
    if (dryRunWrong)
        errors.add("dry_run", "dry_run باید true یا false باشد.");
    if (!errors.empty())
        return errors.reply();
    std::int64_t eligible = 0, noMobile = 0, inactive = 0, notFound = 0;
    std::vector<const PartyRecord*> receivers;
    for (const Json& id : *ids) {
        const PartyRecord* party = findParty(*call.business, id.get<std::int64_t>());
        if (!party)
            ++notFound;
        else if (!party->active)
            ++inactive;
        else if (!mobileOf(party->phone))
            ++noMobile;
        else if (std::find(receivers.begin(), receivers.end(), party) == receivers.end()) {
            ++eligible;
            receivers.push_back(party);
        }
    }
    std::int64_t queued = 0;
    if (!dryRun.value_or(false)) {
        for (const PartyRecord* party : receivers) {
            PartyPortalRecord& portal = call.business->partyPortals[party->id];
            if (portal.token.empty())
                portal.token = call.store.randomHex(12);
            portal.lastInviteChannel = "sms";
            portal.lastInviteStatus = "sent";
            portal.lastInvitedAt = call.store.now();
            ++portal.inviteCount;
            ++queued;
        }
        call.store.say("bulk portal invitation queued " + std::to_string(queued) + " messages");
    }
    return {200, Json{{"data", Json{{"requested", ids->size()},
                                    {"eligible", eligible},
                                    {"skipped", Json{{"no_mobile", noMobile},
                                                     {"inactive", inactive},
                                                     {"not_found", notFound}}},
                                    {"estimated_cost_toman", eligible * kTomanPerMessage},
                                    {"queued", queued}}}}};
}

// POST /_stand-in/portal-invite {"status", "channel"?}: how every invitation after it ends, so a
// test or the demo can see a refused send ("daily_limit", "recently_sent", "unreachable", or any
// other text for a failure of its own).
Reply setInviteOutcome(Call& call)
{
    const std::optional<std::string> status = textField(call.body, "status");
    const std::string channel = textField(call.body, "channel").value_or("sms");
    if (!status || status->empty() || (channel != "sms" && channel != "bale"))
        return message(422, "status لازم است و channel یکی از sms و bale.");
    call.store.portalInviteOutcome = PortalInviteOutcome{*status, channel};
    call.store.say("portal invites now end " + *status + " via " + channel);
    return {200, Json{{"status", *status}, {"channel", channel}}};
}

} // namespace

void addGeneralPortalRoutes(Routes& routes)
{
    // A customer may have no business of their own: the session is enough.
    routes.get("/api/portal/accounts", Access::user, listAccounts);
    routes.get(R"(/api/parties/(\d+)/portal)", Access::business, showPartyPortal);
    routes.post(R"(/api/parties/(\d+)/portal/invite)", Access::business, inviteParty);
    routes.post(R"(/api/parties/(\d+)/portal)", Access::business, enablePartyPortal);
    routes.del(R"(/api/parties/(\d+)/portal)", Access::business, revokePartyPortal);
    routes.post("/api/party-portal/invitations", Access::business, inviteParties);
    routes.post("/_stand-in/portal-invite", Access::open, setInviteOutcome);
}

} // namespace orvane::standin
