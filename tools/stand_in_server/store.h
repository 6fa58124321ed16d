#pragma once

#include "platform/http/json.h"
#include "tools/stand_in_server/accounting_data.h"
#include "tools/stand_in_server/catalog_data.h"
#include "tools/stand_in_server/invoicing_data.h"
#include "tools/stand_in_server/notices_data.h"
#include "tools/stand_in_server/price_radar_data.h"
#include "tools/stand_in_server/realtime_socket.h"
#include "tools/stand_in_server/request_hold.h"
#include "tools/stand_in_server/stand_in_server.h"
#include "tools/stand_in_server/treasury_data.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace orvane::standin {

using TimePoint = std::chrono::system_clock::time_point;

// ---- Users and sessions (hub) ----

struct User
{
    std::int64_t id = 0;
    std::string name, mobile, password;
    std::optional<std::int64_t> activeTenantId;
    std::set<std::string> platformsSeen; // device-seen reports
    // Until then the current mobile counts as confirmed for a change of number.
    std::optional<TimePoint> currentMobileVerifiedUntil;
};

struct AccessToken
{
    std::int64_t userId = 0;
    TimePoint expiresAt;
    std::string refreshToken; // its pair, revoked together
};

struct RefreshToken
{
    std::int64_t userId = 0;
    TimePoint expiresAt;
    std::string accessToken;
};

// What a one-time code was sent for; a code is good only for its own purpose.
enum class CodePurpose { signIn, currentMobile, newMobile, password };

struct OneTimeCode
{
    std::string code;
    TimePoint expiresAt;
};

// A one-time password stand-in: from a verified code or an approved QR sign-in.
struct Ticket
{
    std::int64_t userId = 0;
    TimePoint expiresAt;
};

struct QrSignIn
{
    std::string code;
    std::int64_t userId = 0; // the signed-in device's user
    TimePoint expiresAt;
    std::string state = "waiting"; // waiting, claimed, approved, denied
    std::optional<std::string> device;
    std::optional<std::string> claimId;
    std::optional<std::string> ticket;
};

// ---- Businesses (hub) and their data (general) ----

struct TreasuryAccount
{
    std::int64_t id = 0;
    std::string type; // "cash" or "bank"
    std::string name;
    std::optional<std::string> bankName, accountNumber, iban;
    std::int64_t ledgerAccountId = 0;
    bool active = true;
    std::int64_t openingBalance = 0; // rials
    Day openedOn{};                  // the opening balance's day in the books
};

struct BusinessSetup
{
    bool completed = false;
    bool chartSeeded = false;
    std::optional<std::string> category; // the chart template used
    std::vector<std::string> offeredCategories{"computer_store", "game_store", "supermarket"};
    std::optional<std::string> sellerName;
    bool vatEnabled = true;
    double vatRatePercent = 10;
    std::string currencyDisplayUnit = "toman";
    bool allowNegativeStock = true;
    std::string fiscalYearStartDate = "2025-03-21";
    std::vector<TreasuryAccount> treasuryAccounts;
};

// ---- Connected businesses (general): the buyer's side ----

// A seller's offer or an active connection, as the buying business sees it.
struct BuyerConnection
{
    std::string id;
    std::string status; // pending, active, declined, ended
    std::string sellerName;
    std::optional<std::int64_t> supplierId;
};

struct DeliveredLine
{
    std::int64_t index = 0;
    std::string description;
    double quantity = 0;
    std::string unit;
    std::int64_t unitPrice = 0; // rials
    std::optional<std::int64_t> suggestedProductId;
};

// A sales invoice of a connected seller delivered to the buyer.
struct DeliveredInvoice
{
    std::string id;
    std::string connectionId;
    std::string status = "pending"; // pending, imported, dismissed, cancelled
    std::string sellerNumber;
    std::string date; // ISO date
    std::optional<std::string> dueDate;
    std::vector<DeliveredLine> lines;
    std::optional<std::int64_t> importedInvoiceId; // the buyer's draft purchase made from it
};

struct ConnectionsData
{
    std::vector<BuyerConnection> incoming;
    std::vector<DeliveredInvoice> received; // oldest first
};

// The portal link of one of a business's parties and what its last invitation did.
struct PartyPortalRecord
{
    std::string token; // the link's last path segment
    std::int64_t viewCount = 0;
    std::optional<TimePoint> lastInvitedAt;
    std::optional<std::string> lastInviteChannel; // bale, sms
    std::optional<std::string> lastInviteStatus;  // sent, daily_limit, recently_sent, …
    std::int64_t inviteCount = 0;
};

// The seller's connection with one of its parties' businesses.
struct PartyConnectionRecord
{
    std::string status;                 // pending, active, declined, ended
    std::optional<std::string> endedBy; // buyer, seller
};

struct Business
{
    std::int64_t id = 0;
    std::string name;
    std::string status = "active";
    BusinessSetup setup;
    CatalogData catalog;       // products, categories, imports
    InvoicingData invoicing;   // parties, invoices, idempotent answers
    TreasuryData treasury;     // treasury transactions, cheques, card terminals
    AccountingData accounting; // chart, fiscal years, manual journal, tax-system state
    // Sellers' offers and the invoices they delivered.
    ConnectionsData connections;
    std::map<std::int64_t, PartyPortalRecord> partyPortals; // by party id

    // The connection offered to each party, by party id.
    std::map<std::int64_t, PartyConnectionRecord> partyConnections;
    ThankYouSettingsRecord thankYou;
    PriceRadarData priceRadar;
};

// A push token a device registered while a business was active.
struct DeviceToken
{
    std::int64_t userId = 0, tenantId = 0;
    std::string platform;
};

struct Membership
{
    std::int64_t userId = 0, tenantId = 0;
    std::string role; // owner, staff, accountant, seller
};

// One user's preferences in one business; the role and permissions come from the membership.
struct Preferences
{
    std::string appView = "business";
    bool viewChosen = false;
    bool welcomeCompleted = false;
    bool overdueDigest = false;
};

// ---- The customer portal (general) ----

// An account that another business keeps for a mobile number.
// One line of the statement a business keeps for a portal account.
struct PortalStatementLine
{
    std::string date; // ISO date
    std::string number;
    std::optional<std::string> description;
    std::int64_t debit = 0, credit = 0, balance = 0; // rials
};

struct PortalOpenInvoiceRecord
{
    std::string number;
    std::string type = "sales";
    std::string date;
    std::optional<std::string> dueDate;
    std::int64_t outstanding = 0;
    std::optional<std::int64_t> daysOverdue;
};

// The customer's last answer on the balance.
struct PortalAnswerRecord
{
    std::string status; // confirmed, disputed
    TimePoint at;
    std::optional<std::string> note;
};

struct PortalAccount
{
    std::string id;
    std::string mobile; // whose account it is
    std::string shopName;
    std::int64_t net = 0;              // rials
    std::string direction = "settled"; // party_owes, business_owes, settled
    std::optional<std::string> shopPhone;
    std::string unit = "toman";
    std::vector<PortalStatementLine> statement; // oldest first
    std::vector<PortalOpenInvoiceRecord> openInvoices;
    std::optional<PortalAnswerRecord> answer;
};

// How the invitations that follow end (set through POST /_stand-in/portal-invite).
struct PortalInviteOutcome
{
    std::string status = "sent";
    std::string channel = "sms";
};

// ---- The app on the hub: announcements and releases ----

struct AppAnnouncement
{
    std::string id;
    std::string type; // feature, fix, notice
    std::string title;
    std::string body; // Markdown
    std::optional<std::string> deepLink;
    TimePoint publishedAt;
};

// The newest release the hub offers for a platform.
struct AppRelease
{
    std::string version = "0.1.0";
    std::int64_t buildNumber = 1;
    std::string changelog;
    std::optional<std::string> minimumVersion;
};

// ---- The store ----

// One request ("METHOD path") made to fail once: answered with `status` and changing nothing,
// or, when `dropAnswer`, served in full and then cut off before its answer goes out.
struct InjectedFailure
{
    std::string request;
    int status = 500;
    bool dropAnswer = false;
    // When set, only a request whose JSON body holds this key fails (one of several partial
    // writes to the same path).
    std::string bodyKey;
    // Answered in place of the usual message: a refusal of a chosen shape.
    std::optional<Json> body;
};

// Everything the stand-in knows. Handlers run on httplib's thread pool: every route holds
// `mutex` for its whole run (see Routes), so nothing in here locks by itself.
struct Store
{
    explicit Store(const StandInOptions& options) : options(options) {}

    const StandInOptions& options;
    std::mutex mutex;

    std::map<std::int64_t, User> users;
    std::map<std::string, AccessToken> accessTokens;
    std::map<std::string, RefreshToken> refreshTokens;
    std::map<std::string, OneTimeCode> codes; // by codeKey()
    std::map<std::string, Ticket> tickets;
    std::map<std::string, QrSignIn> qrSignIns; // by code
    std::map<std::int64_t, Business> businesses;
    std::vector<Membership> memberships;
    std::map<std::string, DeviceToken> deviceTokens;                          // by token
    std::map<std::pair<std::int64_t, std::int64_t>, Preferences> preferences; // (user, tenant)
    std::vector<PortalAccount> portalAccounts;
    PortalInviteOutcome portalInviteOutcome;
    std::vector<AppAnnouncement> announcements; // newest first
    AppRelease release;
    int versionChecksAnswered = 0;
    std::int64_t nextAnnouncementId = 1;
    std::int64_t nextUserId = 1, nextBusinessId = 1, nextTreasuryAccountId = 1;
    // Read before a request is routed, without the mutex.
    std::atomic<bool> generalApiDown{false};
    // Requests made to fail once each, in the order they were asked for (see
    // StandInServer::failOnce and dropAnswerOnce).
    std::vector<InjectedFailure> failingOnce;
    // Answers a test holds back (see StandInServer::answers); used without the mutex.
    RequestHold hold;
    // The realtime server of payment request channels; used without the mutex.
    RealtimeSocketServer realtime;

    TimePoint now() const;
    void say(const std::string& line) const;

    std::string randomHex(int bytes);
    std::string randomDigits(int count);
    std::string randomQrCode(); // 8 capitals and digits, none that read alike

    User* userById(std::int64_t id);
    User* userByMobile(const std::string& mobile);
    User& addUser(std::string name, std::string mobile, std::string password);
    Business& addBusiness(std::string name);
    const Membership* membership(std::int64_t userId, std::int64_t tenantId) const;
    Preferences& preferencesOf(std::int64_t userId, std::int64_t tenantId);

    // A fresh access and refresh token pair; answers the token endpoint's body.
    Json issueTokens(std::int64_t userId);
    void revokeAccessToken(const std::string& token); // and its refresh token

    static std::string codeKey(CodePurpose purpose, std::int64_t userId, const std::string& mobile);
    // Makes, keeps and "sends" a code; answers the code endpoints' body.
    Json sendCode(CodePurpose purpose, std::int64_t userId, const std::string& mobile,
                  const std::string& channel);
    // Nothing when the code is right (it is then used up); else the Persian message for `code`.
    std::optional<std::string> useCode(CodePurpose purpose, std::int64_t userId,
                                       const std::string& mobile, const std::string& code);
    std::string issueTicket(std::int64_t userId);
    // True when the ticket is live and belongs to the user; it is used up either way.
    bool useTicket(const std::string& ticket, std::int64_t userId);
};

// Permissions a role grants, in the order the client lists them.
std::vector<std::string> permissionsOf(const std::string& role);
std::string roleLabel(const std::string& role);

Json tenantJson(const Business& business, const std::string& role);
Json accountJson(const User& user);
Json preferencesJson(const Store& store, const Preferences& preferences,
                     const Membership& membership);
Json businessSetupJson(const BusinessSetup& setup);
Json treasuryAccountJson(const TreasuryAccount& account);

// The demo user, the two businesses and the portal account described in the README.
void seedDemoData(Store& store);
// The demo catalog and invoices of one business (called by seedDemoData, catalog first).
void seedDemoCatalog(Store& store, Business& business);
void seedDemoInvoicing(Store& store, Business& business);
// The market's tax system, on and live, with its issued sales in several states (after its
// invoices).
void seedDemoMudian(Store& store, Business& market);
void seedDemoThankYou(Business& market);
// A few announcements of the last weeks.
void seedDemoAnnouncements(Store& store);
// The second user and the business it has just opened (called by seedDemoData, last).
void seedNewBusinessDemo(Store& store);
// The market's owner (called by seedDemoData, after the second user).
void seedMarketOwnerDemo(Store& store);
// A user with no business of their own, only accounts that shops keep for their number (called
// by seedDemoData, last).
void seedPortalOnlyDemo(Store& store);

} // namespace orvane::standin
