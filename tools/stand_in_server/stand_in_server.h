#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace httplib {
class Server;
}

namespace orvane::standin {

class RequestHold;
struct Store;

// The seeded demo user, who owns the shop and is staff in the market; tests and screenshots sign
// in as this user.
inline constexpr char kDemoMobile[] = "09120000000";
inline constexpr char kDemoPassword[] = "orvane-demo";
inline constexpr char kDemoShop[] = "فروشگاه دیجیتال آرین";
inline constexpr char kDemoMarket[] = "سوپرمارکت برادران رضایی";
// The market's owner, the only member of it besides the demo user.
inline constexpr char kMarketOwnerMobile[] = "09120000002";
inline constexpr char kMarketOwnerPassword[] = "orvane-owner";
// A second user, owner of a business just opened: its welcome is not completed, its chart of
// accounts not built and it has no cash box or bank account yet.
inline constexpr char kNewBusinessMobile[] = "09120000001";
inline constexpr char kNewBusinessPassword[] = "orvane-new";
inline constexpr char kNewBusiness[] = "کارگاه چوب نیلوفر";
// A customer of two shops with no business of their own: signed in, the program opens on their
// accounts.
inline constexpr char kPortalOnlyMobile[] = "09120000003";
inline constexpr char kPortalOnlyPassword[] = "orvane-portal";

// A committed spreadsheet import is queued for its first seconds, then processing, then ends: the
// server's clock (StandInOptions::clock, which tests move) decides, not the number of reads.
inline constexpr std::chrono::seconds kImportJobQueuedFor{2};
inline constexpr std::chrono::seconds kImportJobEndsAfter{6};

struct StandInOptions
{
    std::chrono::seconds accessTokenLifetime{3600};
    std::chrono::seconds refreshTokenLifetime{std::chrono::hours(24 * 30)};
    // One-time codes sent by the messenger or SMS, and the wait before the next one.
    std::chrono::seconds codeLifetime{120};
    std::chrono::seconds resendAfter{60};
    int codeLength = 5; // the sign-in form and the account sheets accept exactly 5 digits
    // Sign-in tickets from a verified code or an approved QR sign-in.
    std::chrono::seconds ticketLifetime{300};
    std::chrono::seconds qrLifetime{120};
    // Empty: any non-empty client id is accepted by the token endpoint.
    std::string clientId;
    // The link that the send-link endpoint "sends".
    std::string downloadLink = "https://download.orvane.example/general";
    bool seedDemoData = true;
    // Starts with the general API unreachable (see StandInServer::setGeneralApiReachable).
    bool generalApiDown = false;
    // Wall clock of every expiry; tests hand in their own to move time without waiting.
    std::function<std::chrono::system_clock::time_point()> clock;
    // Where the server "sends" codes and links: one line each. Default: standard output, flushed.
    std::function<void(const std::string& line)> output;
};

// Local stand-in for the hub API and the general API on one port of 127.0.0.1, in memory.
class StandInServer
{
public:
    explicit StandInServer(StandInOptions options = {});
    ~StandInServer(); // stops
    StandInServer(const StandInServer&) = delete;
    StandInServer& operator=(const StandInServer&) = delete;

    // Binds 127.0.0.1 (port 0 picks a free port) and serves on a thread of its own until stop().
    // Throws std::runtime_error when the port cannot be bound or the server already runs.
    void start(int port = 0);
    int port() const { return m_port; }
    std::string baseUrl() const; // "http://127.0.0.1:<port>"
    void stop();

    // While unreachable, every general API route (all but the hub's and the stand-in's own)
    // drops the connection without an answer, as a server that went away would; the hub keeps
    // answering. Takes effect for the next request; callable from any thread.
    void setGeneralApiReachable(bool reachable);
    bool generalApiReachable() const;

    // The next request of `method` ("PATCH") to `path` (without the query) is answered with
    // `status` and a message and changes nothing; later ones are served again. Each call adds one failure.
    // Callable from any thread.
    void failOnce(const std::string& method, const std::string& path, int status = 500);
    // The same for the next such request whose JSON body holds `bodyKey`: one of several partial
    // writes to one path.
    void failOnceCarrying(const std::string& method, const std::string& path,
                          const std::string& bodyKey, int status = 500);
    // As failOnce, answering with `body` (JSON text, which must parse) instead of a message.
    void refuseOnce(const std::string& method, const std::string& path, int status,
                    const std::string& body);
    // The next request of `method` to `path` is carried out in full, then the connection drops
    // before its answer, as when the network goes just after the server committed. A client
    // that repeats it with the same Idempotency-Key gets the first answer.
    void dropAnswerOnce(const std::string& method, const std::string& path);
    // Forgets the failures and lost answers asked for above that no request has met yet.
    void clearInjectedFailures();
    // Every party portal invitation after this ends with `status` ("sent", "daily_limit", …) on
    // `channel` ("sms" or "bale"), as POST /_stand-in/portal-invite sets it. Callable from any
    // thread.
    void setPortalInviteOutcome(const std::string& status, const std::string& channel = "sms");

    // What the version check answers from now on: "ok", "optional" or "required" (a release far
    // above any build, required or not); false for any other text. Callable from any thread.
    bool setVersionCheckAnswer(const std::string& answer);
    // Version checks answered so far. Callable from any thread.
    int versionChecksAnswered() const;

    // Holds back the answers to chosen paths until the test lets each go; callable from any
    // thread. Everything held goes when the server stops.
    RequestHold& answers();

    // The realtime socket (ws on its own port of 127.0.0.1, started with the server), which the
    // terminal list and pairing answers name. While down, its connections are cut and new ones
    // closed; the REST routes keep answering, so clients fall back on polling.
    int realtimePort() const;
    void setRealtimeUp(bool up);
    // Connections that subscribed the channel so far.
    int realtimeSubscribers(const std::string& channel) const;

private:
    StandInOptions m_options;
    std::unique_ptr<Store> m_store;
    std::unique_ptr<httplib::Server> m_server;
    std::thread m_thread;
    int m_port = 0;
};

} // namespace orvane::standin
