// Device hand-off on the hub: device-seen reports, download links, QR sign-in.
#include "tools/stand_in_server/api.h"

#include <algorithm>
#include <cctype>

namespace orvane::standin {

namespace {

const char* const kUnknownApp = "برنامه پیدا نشد.";
const char* const kCodeNotValid = "کد ورود معتبر نیست یا منقضی شده است.";

bool knownApp(const std::string& slug)
{
    return slug == "general";
}

// Remembers which platforms the user has been seen on and answers with the whole set.
Reply deviceSeen(Call& call)
{
    if (!knownApp(call.param(1)))
        return message(404, kUnknownApp);
    const std::string platform = trimmed(textField(call.body, "platform").value_or(""));
    if (platform.empty()) {
        FieldErrors errors;
        errors.add("platform", "سکوی دستگاه مشخص نشده است.");
        return errors.reply();
    }
    // A reference, so the insertion changes the user's own record. Reporting the same platform
    // again adds nothing.
    auto& seen = call.user->platformsSeen;
    seen.insert(platform);
    // Native: an installed client on some device, that is anything but the web build.
    const bool native = std::any_of(seen.begin(), seen.end(),
                                    [](const std::string& name) { return name != "web"; });
    // With only "web" seen, native is false; after a report of "windows" it is true, and later web
    // reports do not turn it back.
    return {200, Json{{"native", native}, {"platforms", Json(seen)}}};
}

Reply sendLink(Call& call)
{
    if (!knownApp(call.param(1)))
        return message(404, kUnknownApp);
    FieldErrors errors;
    const std::string channel = channelField(call.body, errors);
    if (!errors.empty())
        return errors.reply();
    call.store.say("link for " + call.user->mobile + " via " + channel + ": " +
                   call.store.options.downloadLink);
    // Only the exact value "sms" picks the SMS wording; any other channel gets the messenger's.
    const std::string text = channel == "sms" ? "پیوند دانلود با پیامک فرستاده شد."
                                              : "پیوند دانلود در «بله» فرستاده شد.";
    return {200, Json{{"message", text}, {"channel", channel}}};
}

// A code past its time reads as expired, whatever was stored.
std::string stateOf(const Store& store, const QrSignIn& qr)
{
    // Expiry applies only to undecided codes. One claimed at 12:01 with its end at 12:02 reads as
    // expired from 12:02 on, whereas one approved at 12:01 still reads as approved at 12:05. The
    // stored state is not rewritten, so handlers should ask this function and not read qr.state.
    if (qr.state != "approved" && qr.state != "denied" && qr.expiresAt <= store.now())
        return "expired";
    return qr.state;
}

// The signed-in device creates the code, another device claims it through claimQr, the first one
// decides, and the other collects its ticket through pollClaim.
Reply createQr(Call& call)
{
    QrSignIn qr;
    qr.code = call.store.randomQrCode();
    qr.userId = call.user->id;
    qr.expiresAt = call.store.now() + call.store.options.qrLifetime;
    // The code is also the map key, which is how both claimQr and ownQr find the entry.
    call.store.qrSignIns[qr.code] = qr;
    return {200, Json{{"code", qr.code}, {"expires_in", call.store.options.qrLifetime.count()}}};
}

// The signed-in device's own code, or nothing.
QrSignIn* ownQr(Call& call)
{
    // Another user's code gives the same null as an unknown one, so the caller answers both with
    // the same 404. The pointer refers to the stored entry, and changes made through it last.
    const auto found = call.store.qrSignIns.find(call.param(1));
    if (found == call.store.qrSignIns.end() || found->second.userId != call.user->id)
        return nullptr;
    return &found->second;
}

Reply qrStatus(Call& call)
{
    const QrSignIn* qr = ownQr(call);
    if (!qr)
        return message(404, kCodeNotValid);
    Json body{{"state", stateOf(call.store, *qr)}};
    // The device name is there once the code has been claimed, so that the user can see what is
    // asking before deciding.
    if (qr->device)
        body["device"] = *qr->device;
    return {200, body};
}

// Moves a claimed code to approved or denied, and does so once: a second decision finds a state
// other than "claimed" and is refused.
Reply decide(Call& call, bool approve)
{
    QrSignIn* qr = ownQr(call);
    if (!qr)
        return message(404, kCodeNotValid);
    // The effective state is used, so a claim that ran out of time cannot be approved although
    // "claimed" is still stored.
    const std::string state = stateOf(call.store, *qr);
    if (state == "expired")
        return withError(422, "qr_expired", "این کد منقضی شده است.");
    if (state != "claimed")
        return withError(
            422, "qr_not_claimed",
            state == "waiting"
                ? "هنوز دستگاهی این کد را نخوانده است."
                : "درباره‌ی این کد قبلاً تصمیم گرفته شده است.");
    qr->state = approve ? "approved" : "denied";
    // The ticket belongs to the user who created the code. A denied code gets none, so pollClaim
    // has nothing to hand over.
    if (approve)
        qr->ticket = call.store.issueTicket(qr->userId);
    return message(200, approve ? "ورود تأیید شد." : "ورود رد شد.");
}

Reply approveQr(Call& call)
{
    return decide(call, true);
}

Reply denyQr(Call& call)
{
    return decide(call, false);
}

Reply claimQr(Call& call)
{
    std::string code = trimmed(textField(call.body, "code").value_or(""));
    // Capitals make typed input match: " ab12 " is looked up as "AB12". Stored codes must
    // therefore have no lower-case letters. The unsigned char parameter matters because toupper is
    // undefined for negative values.
    std::transform(code.begin(), code.end(), code.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    const std::string device = trimmed(textField(call.body, "device").value_or(""));
    FieldErrors errors;
    const auto found = call.store.qrSignIns.find(code);
    // The end test comes before found->second is read. Unknown, expired and already claimed codes
    // share one message, and requiring "waiting" lets only one device claim a code.
    if (code.empty() || found == call.store.qrSignIns.end() ||
        stateOf(call.store, found->second) != "waiting")
        errors.add("code", kCodeNotValid);
    if (device.empty())
        errors.add("device", "نوع دستگاه مشخص نشده است.");
    if (!errors.empty())
        return errors.reply();
    // With no errors left, found is known to point at an entry.
    QrSignIn& qr = found->second;
    qr.state = "claimed";
    qr.device = device;
    // The claiming device has no account session, so this random id is what it polls with.
    qr.claimId = call.store.randomHex(16);
    return {200, Json{{"claim", *qr.claimId}}};
}

Reply pollClaim(Call& call)
{
    const std::string claim = call.param(1);
    // The map is keyed by code, not by claim, hence the walk through all entries. An unclaimed
    // entry has no claimId, and an empty optional never equals a text.
    const auto found =
        std::find_if(call.store.qrSignIns.begin(), call.store.qrSignIns.end(),
                     [&](const auto& entry) { return entry.second.claimId == claim; });
    if (found == call.store.qrSignIns.end())
        return message(404, "درخواست ورود پیدا نشد.");
    const QrSignIn& qr = found->second;
    Json body{{"state", stateOf(call.store, qr)}};
    // Mobile and ticket are the username and password that the token route expects. Until approval
    // the reply carries the state alone.
    if (qr.state == "approved" && qr.ticket) {
        if (const User* user = call.store.userById(qr.userId))
            body["mobile"] = user->mobile;
        body["ticket"] = *qr.ticket;
    }
    return {200, body};
}

} // namespace

// The claims route and the status route cannot be confused: a captured part may not contain a
// slash, so "claims/abc" does not fit the single segment of the status pattern.
void addHubHandoffRoutes(Routes& routes)
{
    routes.post(R"(/api/apps/([^/]+)/device-seen)", Access::user, deviceSeen);
    routes.post(R"(/api/apps/([^/]+)/send-link)", Access::user, sendLink);
    routes.post("/api/auth/qr", Access::user, createQr);
    routes.post("/api/auth/qr/claim", Access::open, claimQr);
    routes.get(R"(/api/auth/qr/claims/([^/]+))", Access::open, pollClaim);
    routes.get(R"(/api/auth/qr/([^/]+))", Access::user, qrStatus);
    routes.post(R"(/api/auth/qr/([^/]+)/approve)", Access::user, approveQr);
    routes.post(R"(/api/auth/qr/([^/]+)/deny)", Access::user, denyQr);
}

} // namespace orvane::standin
