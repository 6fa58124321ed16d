/*
 * Runs a route's request through the checks the routes share and offers handlers small readers and
 * replies. The closure that Routes::wrap builds parses the body, lets admit() check the token and
 * the business, looks for an injected failure and only then calls the handler. These steps run
 * under the store's mutex, which is released before the answer is held back, cut off or sent. A
 * handler returns a Reply instead of writing to the connection, and respond() turns it into HTTP.
 * FieldErrors and the field readers let a handler gather several problems before it answers once
 * with 422.
 */
#include "tools/stand_in_server/api.h"

#include "platform/http/json_parse.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <regex>

#if defined(__unix__)
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#endif

namespace orvane::standin {

namespace {

// Texts of the shared refusals: the first two go out with 401, the missing business with 422, the
// foreign one with 403 and the malformed body with 400.
const char* const kSignInFirst = "ابتدا وارد حساب کاربری خود شوید.";
const char* const kSessionExpired = "نشست شما منقضی شده است. دوباره وارد شوید.";
const char* const kNoBusiness = "کسب‌وکار فعال مشخص نشده است.";
const char* const kForeignBusiness = "به این کسب‌وکار دسترسی ندارید.";
const char* const kBodyNotObject =
    "بدنه‌ی درخواست باید یک شیء JSON باشد.";

std::optional<std::string> bearerToken(const httplib::Request& request)
{
    const std::string header = request.get_header_value("Authorization");
    const std::string prefix = "Bearer ";
    // The prefix is matched with its exact case and its space. "Bearer " with nothing after it has
    // the prefix's own 7 characters and counts as no token.
    if (header.size() <= prefix.size() || header.compare(0, prefix.size(), prefix) != 0)
        return std::nullopt;
    return header.substr(prefix.size());
}

// Fills the call's user and business as `access` asks; an answer when a check fails.
std::optional<Reply> admit(Call& call, Access access)
{
    // An open route returns before the token is looked at, so its handler finds `user` null even
    // when a valid token was sent.
    if (access == Access::open)
        return std::nullopt;
    const auto token = bearerToken(call.request);
    // Without a token the search result is end(), so one test covers both a missing and an unknown
    // token, and `*token` further down is only reached when there is one.
    const auto found = token ? call.store.accessTokens.find(*token) : call.store.accessTokens.end();
    if (found == call.store.accessTokens.end())
        return message(401, kSignInFirst);
    // A token is already refused at the very moment it expires.
    if (found->second.expiresAt <= call.store.now())
        return message(401, kSessionExpired);
    // A live token whose user is no longer in the store is answered like an unknown one.
    call.user = call.store.userById(found->second.userId);
    if (!call.user)
        return message(401, kSignInFirst);
    call.accessToken = *token;
    if (access == Access::user)
        return std::nullopt;

    // An absent header reads as empty text, which parseId refuses, so it gets the same 422 as one
    // that is not a number.
    const auto tenantId = parseId(call.request.get_header_value("X-Tenant-Id"));
    if (!tenantId) {
        FieldErrors errors;
        errors.add("X-Tenant-Id", kNoBusiness);
        return errors.reply();
    }
    call.membership = call.store.membership(call.user->id, *tenantId);
    const auto business = call.store.businesses.find(*tenantId);
    // Both are needed: the membership gives the user the right to enter, and the business itself
    // is what the handler will work on. An unknown id and somebody else's business get the same
    // answer.
    if (!call.membership || business == call.store.businesses.end())
        return message(403, kForeignBusiness);
    call.business = &business->second;
    return std::nullopt;
}

// Resets the connection of the request, so that nothing more goes out on it: its socket is the
// one whose two ends are the request's. Test equipment on POSIX systems only.
void cutConnection(const httplib::Request& request)
{
#if defined(__unix__)
    // Ports are stored in network byte order, hence ntohs. An address of another family gives -1,
    // which is no port number.
    const auto portOf = [](const sockaddr_storage& address) {
        if (address.ss_family == AF_INET)
            return int(ntohs(reinterpret_cast<const sockaddr_in&>(address).sin_port));
        if (address.ss_family == AF_INET6)
            return int(ntohs(reinterpret_cast<const sockaddr_in6&>(address).sin6_port));
        return -1;
    };
    // Descriptors 0 to 2 are the standard streams. The two calls below fail for numbers that are
    // closed or not connected sockets, so the scan passes over them.
    for (int fd = 3; fd < 65536; ++fd) {
        sockaddr_storage peer{}, local{};
        socklen_t peerLength = sizeof peer, localLength = sizeof local;
        if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerLength) != 0 ||
            getsockname(fd, reinterpret_cast<sockaddr*>(&local), &localLength) != 0)
            continue;
        // Both ports must match in this direction. A client in the same process has the same pair
        // the other way round, so its end is not taken for the server's.
        if (portOf(peer) != request.remote_port || portOf(local) != request.local_port)
            continue;
        // Linger switched on with a time of zero makes the later close discard unsent data and
        // reset the connection instead of finishing it in order.
        const linger reset{1, 0};
        setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
        // The descriptor is shut down but not closed, because it belongs to the server library.
        // Closing it here could let its number be reused before the library closes it again.
        shutdown(fd, SHUT_RDWR);
        return;
    }
#else
    (void)request;
#endif
}

void respond(httplib::Response& response, const Reply& reply)
{
    response.status = reply.status;
    for (const auto& [name, value] : reply.headers)
        response.set_header(name, value);
    // `bytes` decides, not its length: an empty file is still sent as a file, and `body` is then
    // ignored.
    if (reply.bytes)
        response.set_content(*reply.bytes, reply.contentType);
    else
        response.set_content(reply.body.dump(), jsonContentType);
}

} // namespace

httplib::Server::Handler Routes::wrap(Access access, Handler handler)
{
    // Routes itself lives only while the server is being set up: hold the store, not `this`.
    Store& store = m_store;
    return [&store, access, handler = std::move(handler)](const httplib::Request& request,
                                                          httplib::Response& response) {
        bool dropAnswer = false;
        const Reply reply = [&] {
            // The lock spans parsing, checks and handler, so requests change the store one at a
            // time and the pointers in `call` hold while the handler runs. The Reply leaves the
            // lambda by value, and nothing after it needs the lock.
            std::lock_guard lock(store.mutex);
            Call call(request, store);
            // Uploads arrive as multipart forms; handlers read their parts from the request.
            if (!request.body.empty() && request.method != "GET" &&
                !request.is_multipart_form_data()) {
                // This comes before admit(), so a malformed body is answered with 400 even when
                // the token is missing too.
                Json body = parseJsonOrDiscarded(request.body);
                if (!body.is_object())
                    return message(400, kBodyNotObject);
                call.body = std::move(body);
            }
            if (auto refused = admit(call, access))
                return *refused;
            // Looked up after admit(), so a refused request does not use up a failure meant for an
            // accepted one. A failure that drops the answer still lets the handler run and change
            // the store.
            if (const auto failure = takeInjectedFailure(store, request, call.body)) {
                if (!failure->dropAnswer)
                    return injectedFailureReply(*failure);
                dropAnswer = true;
            }
            return handler(call);
        }();
        // Worked out as the request came; a test may hold the sending back.
        store.hold.pass(request.path);
        if (dropAnswer) {
            // Carried out, but the connection goes before the body: the client hears nothing.
            // Not one byte of the answer may go out: a client reads a status line and a broken
            // body as an answer now and then.
            cutConnection(request);
            response.status = reply.status;
            response.set_header("Connection", "close");
            return;
        }
        respond(response, reply);
    };
}

// Like the other verbs below, it registers the wrapped handler and not the bare one, so the shared
// checks cannot be left out of a route.
void Routes::get(const std::string& pattern, Access access, Handler handler)
{
    m_server.Get(pattern, wrap(access, std::move(handler)));
}

void Routes::post(const std::string& pattern, Access access, Handler handler)
{
    m_server.Post(pattern, wrap(access, std::move(handler)));
}

void Routes::put(const std::string& pattern, Access access, Handler handler)
{
    m_server.Put(pattern, wrap(access, std::move(handler)));
}

void Routes::patch(const std::string& pattern, Access access, Handler handler)
{
    m_server.Patch(pattern, wrap(access, std::move(handler)));
}

void Routes::del(const std::string& pattern, Access access, Handler handler)
{
    m_server.Delete(pattern, wrap(access, std::move(handler)));
}

Reply message(int status, const std::string& text)
{
    return {status, Json{{"message", text}}};
}

Reply withError(int status, const std::string& error, const std::string& text)
{
    return {status, Json{{"message", text}, {"error", error}}};
}

void FieldErrors::add(const std::string& field, const std::string& text)
{
    // Texts for the same field are kept in the order they were added.
    m_errors[field].push_back(text);
}

Reply FieldErrors::reply() const
{
    Json body = Json::object();
    // With nothing collected the message is empty text, as there is no first entry to read.
    // Callers ask empty() before they use the reply.
    body["message"] = m_errors.empty() ? Json("") : m_errors.begin()->front();
    body["errors"] = m_errors;
    return {422, body};
}

// Absent, null and wrongly typed all return nothing, so only `wrongType` tells the last case
// apart. It is set to true but not reset, so the caller must start it at false.
std::optional<std::string> textField(const Json& body, const std::string& key, bool* wrongType)
{
    const auto found = body.find(key);
    if (found == body.end() || found->is_null())
        return std::nullopt;
    if (!found->is_string()) {
        if (wrongType)
            *wrongType = true;
        return std::nullopt;
    }
    return found->get<std::string>();
}

std::optional<bool> boolField(const Json& body, const std::string& key, bool* wrongType)
{
    const auto found = body.find(key);
    if (found == body.end() || found->is_null())
        return std::nullopt;
    if (!found->is_boolean()) {
        if (wrongType)
            *wrongType = true;
        return std::nullopt;
    }
    return found->get<bool>();
}

std::string trimmed(const std::string& text)
{
    // The cast matters for UTF-8 text: std::isspace is undefined for the negative values a plain
    // char can hold.
    const auto isSpace = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    const auto first = std::find_if_not(text.begin(), text.end(), isSpace);
    const auto last = std::find_if_not(text.rbegin(), text.rend(), isSpace).base();
    // In text made of spaces alone `first` reaches the end and `last` the beginning, so the order
    // test gives empty text instead of an invalid range.
    return first < last ? std::string(first, last) : std::string();
}

std::size_t characterCount(const std::string& utf8)
{
    return static_cast<std::size_t>(std::count_if(utf8.begin(), utf8.end(), [](char c) {
        // Continuation bytes have the form 10xxxxxx. "بله" is 6 bytes, 3 of them continuation
        // bytes, so it counts as 3.
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80; // not a continuation byte
    }));
}

std::optional<std::int64_t> parseId(const std::string& text)
{
    std::int64_t value = 0;
    const auto* end = text.data() + text.size();
    const auto [last, error] = std::from_chars(text.data(), end, value);
    // The whole text must be used up: "12a" stops at the "a" and is refused, as is a number too
    // large for 64 bits.
    if (text.empty() || error != std::errc() || last != end)
        return std::nullopt;
    return value;
}

bool isMobile(const std::string& text)
{
    static const std::regex kMobile("^09[0-9]{9}$");
    return std::regex_match(text, kMobile);
}

// After an error it returns empty text and the caller goes on, so other fields can be checked as
// well. The result counts only while `errors` has nothing for the channel.
std::string channelField(const Json& body, FieldErrors& errors)
{
    bool wrongType = false;
    const auto channel = textField(body, "channel", &wrongType);
    if (wrongType || (channel && *channel != "sms" && *channel != "bale")) {
        errors.add("channel", "روش ارسال باید «بله» یا «پیامک» باشد.");
        return {};
    }
    return channel.value_or("bale");
}

} // namespace orvane::standin
