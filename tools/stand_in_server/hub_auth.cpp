// Sign-in on the hub: OAuth tokens, one-time codes by the messenger or SMS, sign-out.
#include "tools/stand_in_server/api.h"

namespace orvane::standin {

namespace {

// One text for missing fields, an unknown number and a wrong password. The error code still tells
// a malformed request from a refused one.
const char* const kWrongCredentials = "شماره موبایل یا رمز عبور اشتباه است.";

// OAuth errors carry `error` (what the client reads) and a description, as OAuth servers do.
Reply oauthError(int status, const std::string& error, const std::string& description,
                 const std::string& text)
{
    return {status, Json{{"error", error}, {"error_description", description}, {"message", text}}};
}

// Issues tokens for a mobile number with either the account's password or a ticket. Sign-in by
// code and by QR both end here, with the ticket in the password field.
Reply passwordGrant(Call& call)
{
    const auto username = textField(call.body, "username");
    const auto password = textField(call.body, "password");
    if (!username || !password || username->empty() || password->empty())
        return oauthError(400, "invalid_request", "The username and password are required.",
                          kWrongCredentials);
    // The number is looked up just as it was sent. Null for an unknown one is handled by the test
    // below, which stops before it reaches user->id.
    User* user = call.store.userByMobile(*username);
    // The password field takes a one-time ticket too (verified code or QR sign-in).
    const bool accepted =
        user && (call.store.useTicket(*password, user->id) || user->password == *password);
    if (!accepted)
        return oauthError(400, "invalid_grant", "The user credentials were incorrect.",
                          kWrongCredentials);
    return {200, call.store.issueTokens(user->id)};
}

Reply refreshGrant(Call& call)
{
    const auto token = textField(call.body, "refresh_token");
    // A missing token is mapped to end(), so that missing, unknown and expired tokens share one
    // refusal.
    const auto found =
        token ? call.store.refreshTokens.find(*token) : call.store.refreshTokens.end();
    // The lifetime excludes its last moment: a token that expires at 12:00 is refused at 12:00.
    if (found == call.store.refreshTokens.end() || found->second.expiresAt <= call.store.now())
        return oauthError(400, "invalid_grant", "The refresh token is invalid.",
                          "نشست شما منقضی شده است. دوباره وارد شوید.");
    // Copied out now, because erasing the entry below leaves the iterator unusable.
    const std::int64_t userId = found->second.userId;
    // Rotation: the old pair stops working as soon as the new one is issued.
    call.store.accessTokens.erase(found->second.accessToken);
    // The access token has to be erased before this line, as its key is read from this entry.
    call.store.refreshTokens.erase(found);
    return {200, call.store.issueTokens(userId)};
}

// The client is checked before the grant type, so an unknown client gets 401 whatever it asks for.
// When no client id is configured, any non-empty one is accepted.
Reply token(Call& call)
{
    const auto clientId = textField(call.body, "client_id");
    const auto& expected = call.store.options.clientId;
    if (!clientId || clientId->empty() || (!expected.empty() && *clientId != expected))
        return oauthError(401, "invalid_client", "Client authentication failed.",
                          "برنامه‌ی درخواست‌دهنده شناخته نشد.");
    // A missing grant type becomes an empty text and ends in the unsupported reply.
    const auto grant = textField(call.body, "grant_type").value_or("");
    if (grant == "password")
        return passwordGrant(call);
    if (grant == "refresh_token")
        return refreshGrant(call);
    return oauthError(400, "unsupported_grant_type",
                      "The authorization grant type is not supported.",
                      "نوع درخواست ورود پشتیبانی نمی‌شود.");
}

// Each nullopt comes with a field error, so callers may dereference the number once they have seen
// that errors is empty.
std::optional<std::string> validMobile(const Json& body, FieldErrors& errors)
{
    const auto mobile = textField(body, "mobile");
    if (!mobile || mobile->empty()) {
        errors.add("mobile", "شماره موبایل را وارد کنید.");
        return std::nullopt;
    }
    if (!isMobile(*mobile)) {
        errors.add("mobile", "فرمت شماره موبایل صحیح نیست.");
        return std::nullopt;
    }
    return mobile;
}

Reply requestCode(Call& call)
{
    FieldErrors errors;
    const auto mobile = validMobile(call.body, errors);
    const std::string channel = channelField(call.body, errors);
    if (!errors.empty())
        return errors.reply();
    // There may be no account for this number yet, so the user id is 0. verifyCode passes the same
    // purpose, 0 and number, and the two calls must stay alike.
    return {200, call.store.sendCode(CodePurpose::signIn, 0, *mobile, channel)};
}

Reply verifyCode(Call& call)
{
    FieldErrors errors;
    const auto mobile = validMobile(call.body, errors);
    const auto code = textField(call.body, "code");
    if (!code || code->empty())
        errors.add("code", "کد تأیید را وارد کنید.");
    if (!errors.empty())
        return errors.reply();
    // Reached only with a well-formed number and a non-empty code. A returned value is the reason
    // for refusal.
    if (const auto refused = call.store.useCode(CodePurpose::signIn, 0, *mobile, *code)) {
        errors.add("code", *refused);
        return errors.reply();
    }
    // A number seen for the first time signs up: a user without any business yet.
    User* user = call.store.userByMobile(*mobile);
    if (!user)
        user = &call.store.addUser("", *mobile, call.store.randomHex(16));
    // The reply holds a ticket and no tokens. The client sends it to /oauth/token as the password,
    // with the mobile as username, where passwordGrant accepts it for this user only.
    return {200, Json{{"ticket", call.store.issueTicket(user->id)},
                      {"expires_in", call.store.options.ticketLifetime.count()}}};
}

// Ends only the session that made the call. Unlike a change of password, it leaves the user's
// other sessions alone.
Reply logout(Call& call)
{
    call.store.revokeAccessToken(call.accessToken);
    return message(200, "از حساب خارج شدید.");
}

} // namespace

// Logout alone needs a signed-in user, because it reads call.accessToken. The other routes serve
// callers who have no access token yet.
void addHubAuthRoutes(Routes& routes)
{
    routes.post("/oauth/token", Access::open, token);
    routes.post("/api/auth/otp/request", Access::open, requestCode);
    routes.post("/api/auth/otp/verify", Access::open, verifyCode);
    routes.post("/api/auth/logout", Access::user, logout);
}

} // namespace orvane::standin
