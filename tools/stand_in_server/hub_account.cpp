// The signed-in user's own account on the hub: profile, change of mobile, change of password.
#include "tools/stand_in_server/api.h"

#include <vector>

namespace orvane::standin {

namespace {

// How long a confirmed current number allows asking for the new number's code.
constexpr std::chrono::minutes kCurrentMobileProof{10};

// Shared by codeField for each step that takes a code, so the proof, the number change and the
// password change all report a missing one alike.
const char* const kEnterCode = "کد تأیید را وارد کنید.";

// Like the other handlers here it dereferences call.user without a test, so it may only be
// registered with Access::user.
Reply showAccount(Call& call)
{
    return {200, Json{{"data", accountJson(*call.user)}}};
}

Reply rename(Call& call)
{
    bool wrongType = false;
    // Trimming comes before the checks, so a name of spaces alone counts as empty. wrongType is
    // kept apart because value_or would otherwise hide why the field had no text.
    const std::string name = trimmed(textField(call.body, "name", &wrongType).value_or(""));
    FieldErrors errors;
    if (wrongType || name.empty())
        errors.add("name", "وارد کردن نام الزامی است.");
    else if (characterCount(name) > 255)
        errors.add("name", "نام بیش از حد طولانی است.");
    if (!errors.empty())
        return errors.reply();
    // The trimmed text is what gets stored, and only once no check has failed.
    call.user->name = name;
    return {200, Json{{"data", accountJson(*call.user)}}};
}

// Reads a non-empty `code`; adds the field error when there is none.
std::optional<std::string> codeField(const Json& body, FieldErrors& errors)
{
    // Callers may dereference the result only while errors is still empty: nullopt comes with an
    // entry in it, without exception.
    auto code = textField(body, "code");
    if (!code || code->empty()) {
        errors.add("code", kEnterCode);
        return std::nullopt;
    }
    return code;
}

// Guards both steps of the number change. The proof ends at its limit: verified at 12:00, it holds
// until just before 12:10, and at 12:10 exactly the strict comparison fails. A user who never
// verified has no time stored and fails as well.
bool currentMobileProven(Call& call)
{
    const auto& until = call.user->currentMobileVerifiedUntil;
    return until && *until > call.store.now();
}

// First of four steps: code to the current number, verifyCurrentMobile, requestMobileChange,
// confirmMobileChange.
Reply requestCurrentMobileCode(Call& call)
{
    FieldErrors errors;
    const std::string channel = channelField(call.body, errors);
    if (!errors.empty())
        return errors.reply();
    // verifyCurrentMobile must give useCode this same purpose, user and number, so the three
    // arguments have to stay in step.
    return {200, call.store.sendCode(CodePurpose::currentMobile, call.user->id, call.user->mobile,
                                     channel)};
}

Reply verifyCurrentMobile(Call& call)
{
    FieldErrors errors;
    const auto code = codeField(call.body, errors);
    if (code) {
        // useCode answers with the refusal text, or with nothing when the code is accepted, so a
        // value here means failure.
        if (auto refused = call.store.useCode(CodePurpose::currentMobile, call.user->id,
                                              call.user->mobile, *code))
            errors.add("code", *refused);
    }
    if (!errors.empty())
        return errors.reply();
    // Starts the time window that currentMobileProven tests. Verifying again simply moves its end
    // forward.
    call.user->currentMobileVerifiedUntil = call.store.now() + kCurrentMobileProof;
    return message(200, "شماره‌ی فعلی تأیید شد.");
}

// The new number's checks; nothing when it may be used.
void checkNewMobile(Call& call, const std::optional<std::string>& mobile, FieldErrors& errors)
{
    // The order matters: the format and ownership tests dereference the number, so the missing
    // case has to come first. The user's own number is tested before the lookup, or it would be
    // reported as belonging to another account.
    if (!mobile || mobile->empty())
        errors.add("mobile", "شماره‌ی جدید را وارد کنید.");
    else if (!isMobile(*mobile))
        errors.add("mobile", "فرمت شماره موبایل صحیح نیست.");
    else if (*mobile == call.user->mobile)
        errors.add("mobile", "این شماره همان شماره‌ی فعلی شماست.");
    else if (call.store.userByMobile(*mobile))
        errors.add("mobile", "این شماره برای حساب دیگری ثبت شده است.");
}

Reply currentMobileFirst()
{
    return withError(422, "current_mobile_not_verified",
                     "ابتدا شماره‌ی فعلی خود را تأیید کنید.");
}

// Needs a live proof of the current number, then sends a code to the new one. Number and channel
// are both checked before replying, so one answer can carry both errors.
Reply requestMobileChange(Call& call)
{
    if (!currentMobileProven(call))
        return currentMobileFirst();
    FieldErrors errors;
    const auto mobile = textField(call.body, "mobile");
    checkNewMobile(call, mobile, errors);
    const std::string channel = channelField(call.body, errors);
    if (!errors.empty())
        return errors.reply();
    // Dereferencing is sound here because checkNewMobile adds an error for a missing number. The
    // code is tied to the new number, so confirming with a different one asks useCode about
    // another number.
    return {200, call.store.sendCode(CodePurpose::newMobile, call.user->id, *mobile, channel)};
}

Reply confirmMobileChange(Call& call)
{
    // The proof is tested again, so it must last through this step too: verified at 12:00 and
    // confirmed at 12:11 is refused, even if the new number's code was requested at 12:08.
    if (!currentMobileProven(call))
        return currentMobileFirst();
    FieldErrors errors;
    const auto mobile = textField(call.body, "mobile");
    // Repeated from the request step, since another account may have taken the number in between.
    checkNewMobile(call, mobile, errors);
    const auto code = codeField(call.body, errors);
    // The code is tried only when the other fields are in order. This also guarantees that both
    // optionals hold a value.
    if (errors.empty()) {
        if (auto refused =
                call.store.useCode(CodePurpose::newMobile, call.user->id, *mobile, *code))
            errors.add("code", *refused);
    }
    if (!errors.empty())
        return errors.reply();
    call.user->mobile = *mobile;
    // The proof was for the old number. Dropping it makes a further change start again from
    // verifyCurrentMobile.
    call.user->currentMobileVerifiedUntil.reset();
    return {200, Json{{"data", accountJson(*call.user)}}};
}

Reply requestPasswordCode(Call& call)
{
    FieldErrors errors;
    const std::string channel = channelField(call.body, errors);
    if (!errors.empty())
        return errors.reply();
    return {200,
            call.store.sendCode(CodePurpose::password, call.user->id, call.user->mobile, channel)};
}

// Sets the new password once the code sent by requestPasswordCode is accepted, then ends the
// user's other sessions.
Reply changePassword(Call& call)
{
    FieldErrors errors;
    const auto code = codeField(call.body, errors);
    const auto password = textField(call.body, "password");
    const auto confirmation = textField(call.body, "password_confirmation");
    // A missing confirmation never equals a present password, so it is reported as a mismatch and
    // needs no test of its own.
    if (!password || characterCount(*password) < 8)
        errors.add("password", "رمز عبور باید حداقل ۸ کاراکتر باشد.");
    else if (confirmation != password)
        errors.add("password", "تکرار رمز عبور مطابقت ندارد.");
    // A password that is too short or mistyped is reported without trying the code.
    if (errors.empty()) {
        if (auto refused =
                call.store.useCode(CodePurpose::password, call.user->id, call.user->mobile, *code))
            errors.add("code", *refused);
    }
    if (!errors.empty())
        return errors.reply();
    call.user->password = *password;
    // Every other session of the user ends (refresh tokens go with their pair); this one goes on.
    std::vector<std::string> others;
    // This loop only collects. Revoking inside it could remove the entry the iterator stands on.
    // With tokens A, B and C of one user and a call made with B, the list becomes A and C.
    for (const auto& [token, access] : call.store.accessTokens) {
        if (access.userId == call.user->id && token != call.accessToken)
            others.push_back(token);
    }
    for (const auto& token : others)
        call.store.revokeAccessToken(token);
    return message(200, "رمز عبور تغییر کرد.");
}

} // namespace

void addHubAccountRoutes(Routes& routes)
{
    routes.get("/api/account", Access::user, showAccount);
    routes.patch("/api/account", Access::user, rename);
    routes.post("/api/account/mobile/old/request", Access::user, requestCurrentMobileCode);
    routes.post("/api/account/mobile/old/verify", Access::user, verifyCurrentMobile);
    routes.post("/api/account/mobile/request", Access::user, requestMobileChange);
    routes.post("/api/account/mobile/confirm", Access::user, confirmMobileChange);
    routes.post("/api/account/password/request", Access::user, requestPasswordCode);
    routes.put("/api/account/password", Access::user, changePassword);
}

} // namespace orvane::standin
