#include "tools/stand_in_server/store.h"

#include <algorithm>
#include <cmath>
#include <iostream>

namespace orvane::standin {

namespace {

// What an owner may do. The lists of the other roles in permissionsOf() are subsets of this one,
// so a new permission belongs here as well.
const std::vector<std::string> kAllPermissions = {
    "catalog.manage", "invoices.manage", "invoices.cancel", "purchases.manage",
    "parties.manage", "parties.delete",  "treasury.manage", "cheques.manage",
    "reports.view",   "settings.manage", "accounting.view", "accounting.manage",
    "team.manage",    "setup.manage",    "pricing.manage"};

const char* const kWrongCode = "کد تأیید نادرست است.";
const char* const kExpiredCode =
    "کد تأیید منقضی شده است. کد تازه‌ای بگیرید.";

std::int64_t secondsOf(std::chrono::seconds duration)
{
    return static_cast<std::int64_t>(duration.count());
}

// 10 rather than 10.0, the way the rate was most likely typed.
Json numberJson(double value)
{
    // 10.0 becomes 10 while 9.5 stays 9.5. The 1e15 limit keeps the cast well inside 64 bits and
    // within the range where a double holds whole numbers exactly; infinity fails the limit and
    // NaN the comparison, so neither is cast.
    const double whole = std::floor(value);
    if (whole == value && std::fabs(value) < 1e15)
        return Json(static_cast<std::int64_t>(whole));
    return Json(value);
}

} // namespace

TimePoint Store::now() const
{
    // The real clock is only the fallback for when the options carry none.
    return options.clock ? options.clock() : std::chrono::system_clock::now();
}

void Store::say(const std::string& line) const
{
    if (options.output) {
        options.output(line);
        return;
    }
    // std::endl flushes, so a code shows up at once even when the output is piped.
    std::cout << line << std::endl;
}

std::string Store::randomHex(int bytes)
{
    static const char kDigits[] = "0123456789abcdef";
    std::uniform_int_distribution<int> byte(0, 255);
    std::random_device random;
    std::string text;
    for (int i = 0; i < bytes; ++i) {
        const int value = byte(random);
        // Each byte gives two digits, high half first: 171 becomes "ab". The text is therefore
        // twice as long as the byte count.
        text += kDigits[value >> 4];
        text += kDigits[value & 15];
    }
    return text;
}

std::string Store::randomDigits(int count)
{
    // The code is built as text rather than as a number so that leading zeros survive: "00417" is
    // a full code of five digits.
    std::uniform_int_distribution<int> digit(0, 9);
    std::random_device random;
    std::string text;
    for (int i = 0; i < count; ++i)
        text += static_cast<char>('0' + digit(random));
    return text;
}

std::string Store::randomQrCode()
{
    // I, O, 0 and 1 are left out because they are easily mistaken for one another when read or
    // typed.
    static const std::string kAlphabet = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    std::uniform_int_distribution<std::size_t> pick(0, kAlphabet.size() - 1);
    std::random_device random;
    std::string code;
    // Draws again while the code belongs to a sign-in still on record, since the code is that
    // record's key.
    do {
        code.clear();
        for (int i = 0; i < 8; ++i)
            code += kAlphabet[pick(random)];
    } while (qrSignIns.count(code) != 0);
    return code;
}

User* Store::userById(std::int64_t id)
{
    const auto found = users.find(id);
    // Points into the store itself, so changes made through it stick; null for an unknown id.
    return found == users.end() ? nullptr : &found->second;
}

User* Store::userByMobile(const std::string& mobile)
{
    for (auto& [id, user] : users) {
        if (user.mobile == mobile)
            return &user;
    }
    return nullptr;
}

User& Store::addUser(std::string name, std::string mobile, std::string password)
{
    // Indexing creates the entry and the counter moves on only in the next line, so key and id
    // agree: with the counter at 7, the user is stored under 7, gets id 7, and the next one gets
    // 8.
    User& user = users[nextUserId];
    user.id = nextUserId++;
    user.name = std::move(name);
    user.mobile = std::move(mobile);
    user.password = std::move(password);
    return user;
}

Business& Store::addBusiness(std::string name)
{
    Business& business = businesses[nextBusinessId];
    business.id = nextBusinessId++;
    business.name = std::move(name);
    return business;
}

const Membership* Store::membership(std::int64_t userId, std::int64_t tenantId) const
{
    const auto found = std::find_if(memberships.begin(), memberships.end(), [&](const auto& m) {
        return m.userId == userId && m.tenantId == tenantId;
    });
    return found == memberships.end() ? nullptr : &*found;
}

Preferences& Store::preferencesOf(std::int64_t userId, std::int64_t tenantId)
{
    // Indexing creates default preferences on the first call for a user and business, so there is
    // no "not found" case to handle.
    return preferences[{userId, tenantId}];
}

// Makes a pair of tokens that each record the other, which lets revoking one find its partner.
// Both lifetimes count from a single reading of the clock. With the default options expires_in is
// 3600, the access token's lifetime in seconds.
Json Store::issueTokens(std::int64_t userId)
{
    const std::string access = randomHex(32);
    const std::string refresh = randomHex(32);
    const TimePoint issued = now();
    accessTokens[access] = {userId, issued + options.accessTokenLifetime, refresh};
    refreshTokens[refresh] = {userId, issued + options.refreshTokenLifetime, access};
    return Json{{"token_type", "Bearer"},
                {"expires_in", secondsOf(options.accessTokenLifetime)},
                {"access_token", access},
                {"refresh_token", refresh}};
}

void Store::revokeAccessToken(const std::string& token)
{
    const auto found = accessTokens.find(token);
    if (found == accessTokens.end())
        return;
    // The refresh token goes too, or it could still be traded for a new access token. It must go
    // first, because its name is read from the entry erased next.
    refreshTokens.erase(found->second.refreshToken);
    accessTokens.erase(found);
}

// Builds the key a code is filed under, so a code works only for what it was sent for. A sign-in
// code depends on the mobile alone, as no user is signed in yet; a code for a new mobile depends
// on both, so it cannot confirm another number. For user 7 a password code is filed under
// "password:7", whatever mobile is passed.
std::string Store::codeKey(CodePurpose purpose, std::int64_t userId, const std::string& mobile)
{
    switch (purpose) {
    case CodePurpose::signIn:
        return "sign-in:" + mobile;
    case CodePurpose::currentMobile:
        return "current-mobile:" + std::to_string(userId);
    case CodePurpose::newMobile:
        return "new-mobile:" + std::to_string(userId) + ":" + mobile;
    case CodePurpose::password:
        return "password:" + std::to_string(userId);
    }
    return {};
}

Json Store::sendCode(CodePurpose purpose, std::int64_t userId, const std::string& mobile,
                     const std::string& channel)
{
    const std::string code = randomDigits(options.codeLength);
    // Assigning replaces an earlier code under the same key, so only the latest one sent is
    // accepted.
    codes[codeKey(purpose, userId, mobile)] = {code, now() + options.codeLifetime};
    say("code for " + mobile + " via " + channel + ": " + code);
    const std::string text =
        channel == "sms" ? "کد تأیید با پیامک ارسال شد." : "کد تأیید در «بله» ارسال شد.";
    return Json{
        {"message", text}, {"resend_after", secondsOf(options.resendAfter)}, {"channel", channel}};
}

// Returns nothing when the code is right and otherwise the message to show. A code that was never
// sent, was already used or was replaced after expiry checks reads the same as an expired one.
std::optional<std::string> Store::useCode(CodePurpose purpose, std::int64_t userId,
                                          const std::string& mobile, const std::string& code)
{
    const auto found = codes.find(codeKey(purpose, userId, mobile));
    if (found == codes.end())
        return kExpiredCode;
    // The last moment is excluded: with a lifetime of 120 seconds, a code is already dead exactly
    // 120 seconds after it was sent.
    if (found->second.expiresAt <= now()) {
        codes.erase(found);
        return kExpiredCode;
    }
    // A wrong guess leaves the code in place, so the user can type it again until it expires.
    if (found->second.code != code)
        return kWrongCode;
    codes.erase(found);
    return std::nullopt;
}

std::string Store::issueTicket(std::int64_t userId)
{
    std::string ticket = randomHex(24);
    tickets[ticket] = {userId, now() + options.ticketLifetime};
    return ticket;
}

bool Store::useTicket(const std::string& ticket, std::int64_t userId)
{
    const auto found = tickets.find(ticket);
    if (found == tickets.end())
        return false;
    const bool good = found->second.userId == userId && found->second.expiresAt > now();
    // The ticket is spent whatever the outcome, so presenting it for the wrong user or too late
    // uses it up as well.
    tickets.erase(found);
    return good;
}

std::vector<std::string> permissionsOf(const std::string& role)
{
    if (role == "owner")
        return kAllPermissions;
    if (role == "accountant")
        return {"reports.view", "accounting.view", "accounting.manage", "treasury.manage",
                "cheques.manage"};
    if (role == "seller")
        return {"catalog.manage", "invoices.manage", "parties.manage"};
    if (role == "staff")
        return {"catalog.manage",  "invoices.manage", "purchases.manage", "parties.manage",
                "treasury.manage", "cheques.manage",  "reports.view"};
    // An unknown role gets no permissions rather than an error.
    return {};
}

std::string roleLabel(const std::string& role)
{
    if (role == "owner")
        return "مالک";
    if (role == "staff")
        return "کارمند";
    if (role == "accountant")
        return "حسابدار";
    if (role == "seller")
        return "فروشنده";
    return "";
}

Json tenantJson(const Business& business, const std::string& role)
{
    return Json{
        {"id", business.id}, {"name", business.name}, {"status", business.status}, {"role", role}};
}

Json accountJson(const User& user)
{
    return Json{{"id", user.id}, {"name", user.name}, {"mobile", user.mobile}};
}

// Combines what the user chose with what their role and the state of the business imply. Setup is
// asked for only when the role holds "setup.manage" and the business has not completed it: an
// owner of a new business gets true, a staff member there gets false.
Json preferencesJson(const Store& store, const Preferences& preferences,
                     const Membership& membership)
{
    const auto permissions = permissionsOf(membership.role);
    const bool maySetUp =
        std::find(permissions.begin(), permissions.end(), "setup.manage") != permissions.end();
    const auto business = store.businesses.find(membership.tenantId);
    // A business that is not found counts as not set up.
    const bool setupDone = business != store.businesses.end() && business->second.setup.completed;
    return Json{{"role", membership.role},
                {"role_label", roleLabel(membership.role)},
                {"permissions", permissions},
                {"app_view", preferences.appView},
                {"view_chosen", preferences.viewChosen},
                {"welcome_completed", preferences.welcomeCompleted},
                {"business_setup_required", maySetUp && !setupDone},
                {"overdue_digest", preferences.overdueDigest}};
}

Json treasuryAccountJson(const TreasuryAccount& account)
{
    // Missing texts are sent as null, so their keys are present in every answer.
    const auto optionalText = [](const std::optional<std::string>& text) {
        return text ? Json(*text) : Json(nullptr);
    };
    // Two ids go out: "id" is the treasury account's own, "account_id" that of its ledger account.
    return Json{{"id", account.id},
                {"type", account.type},
                {"name", account.name},
                {"bank_name", optionalText(account.bankName)},
                {"account_number", optionalText(account.accountNumber)},
                {"iban", optionalText(account.iban)},
                {"account_id", account.ledgerAccountId},
                {"is_active", account.active},
                {"opening_balance", account.openingBalance}};
}

Json businessSetupJson(const BusinessSetup& setup)
{
    // Starts as an explicit array so that a business without accounts answers [] and not null.
    Json accounts = Json::array();
    for (const auto& account : setup.treasuryAccounts)
        accounts.push_back(treasuryAccountJson(account));
    return Json{{"completed", setup.completed},
                {"chart_seeded", setup.chartSeeded},
                {"business_category", setup.category ? Json(*setup.category) : Json(nullptr)},
                {"categories", setup.offeredCategories},
                {"seller_name", setup.sellerName ? Json(*setup.sellerName) : Json(nullptr)},
                {"vat_enabled", setup.vatEnabled},
                {"vat_rate_percent", numberJson(setup.vatRatePercent)},
                {"currency_display_unit", setup.currencyDisplayUnit},
                {"allow_negative_stock", setup.allowNegativeStock},
                {"fiscal_year_start_date", setup.fiscalYearStartDate},
                {"treasury_accounts", accounts}};
}

} // namespace orvane::standin
