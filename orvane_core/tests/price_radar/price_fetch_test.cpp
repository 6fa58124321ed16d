// Which outside addresses the radar may read, and how one page is fetched through a transport
// that answers from memory: redirects, statuses, the page limit and the shop API.

#include "platform/network/module/capped_body.h"
#include "platform/testing/sync_await.h"
#include "platform/testing/test_http_server.h"
#include "price_radar/network_page_transport.h"
#include "price_radar/price_page_fetcher.h"
#include "price_radar/price_url.h"

#include <gtest/gtest.h>

#include <deque>
#include <map>

namespace orvane::price_fetch_test {
namespace {

using testing::syncAwait;

const QStringList kDomains{QStringLiteral("shop.ir")};

// Checks the text of an address only; what a name resolves to is judged separately, in
// EveryResolvedAddressIsChecked.
TEST(PriceUrl, AddressRules)
{
    const std::vector<std::pair<const char*, bool>> cases{
        {"https://shop.ir/p/1", true},
        {"https://www.shop.ir:443/p/1", true},
        {"HTTPS://SHOP.IR/p", true},
        {"https://shop.ir./p", true},
        {"http://shop.ir/p", false},
        {"https://user@shop.ir/p", false},
        {"https://u:pw@shop.ir/p", false},
        {"https://shop.ir:8443/p", false},
        {"https://evilshop.ir/p", false},
        {"https://other.ir/p", false},
        {"https://127.0.0.1/p", false},
        {"https://127.1/p", false},
        {"https://10.1.2.3/p", false},
        {"https://172.20.0.5/p", false},
        {"https://192.168.1.1/p", false},
        {"https://169.254.0.1/p", false},
        {"https://100.64.0.1/p", false},
        {"https://localhost/p", false},
        {"https://intranet/p", false},
        {"https://[::1]/p", false},
        {"https://[::ffff:127.0.0.1]/p", false},
        {"not a url at all %%", false},
    };
    for (const auto& [url, fetchable] : cases) {
        SCOPED_TRACE(url);
        EXPECT_EQ(PriceUrl::isFetchable(QString::fromLatin1(url), kDomains), fetchable);
    }
    // Public addresses that only look close to private ranges.
    for (const char* host : {"172.32.0.1", "192.169.0.1", "100.128.0.1", "8.8.8.8"})
        EXPECT_FALSE(PriceUrl::isPrivateHost(QString::fromLatin1(host))) << host;
    // An empty domain list matches nothing, rather than standing for no restriction.
    EXPECT_FALSE(PriceUrl::hostMatches(QStringLiteral("shop.ir"), {}));
    // The host rules on their own, also for a domain list that names an address.
    for (const char* host :
         {"127.0.0.1", "127.1", "10.1.2.3", "172.20.0.5", "192.168.1.1", "169.254.0.1",
          "100.64.0.1", "0.0.0.0", "localhost", "intranet", "::1", ""})
        EXPECT_TRUE(PriceUrl::isPrivateHost(QString::fromLatin1(host))) << host;
    // The private rule wins over the domain list: this address is listed and still refused. The
    // next check shows that a listed public address passes, so it is the range that matters and
    // not the numeric form.
    EXPECT_FALSE(PriceUrl::isFetchable(QStringLiteral("https://100.64.0.1/p"),
                                       {QStringLiteral("100.64.0.1")}));
    EXPECT_TRUE(
        PriceUrl::isFetchable(QStringLiteral("https://8.8.8.8/p"), {QStringLiteral("8.8.8.8")}));
}

// Judges parsed addresses, as a resolver returns them, where the test above judges host texts.
TEST(PriceUrl, OnlyGlobalAddressesMayBeReached)
{
    const std::vector<std::pair<const char*, bool>> cases{
        {"8.8.8.8", true},
        {"2a01:4f8::1", true},
        {"127.0.0.1", false},
        {"10.0.0.1", false},
        {"100.64.0.1", false},
        {"100.127.255.255", false},
        {"169.254.1.1", false},
        {"192.0.2.1", false},
        {"198.18.0.1", false},
        {"224.0.0.1", false},
        {"255.255.255.255", false},
        {"0.0.0.0", false},
        {"::1", false},
        {"::", false},
        {"fe80::1", false},
        {"fc00::1", false},
        {"::ffff:10.0.0.1", false},
        {"::ffff:8.8.8.8", true},
        {"2001:db8::1", false},
        {"2002:c000:204::1", false},
        {"64:ff9b::a00:1", false},
        {"ff02::1", false},
    };
    for (const auto& [address, global] : cases)
        EXPECT_EQ(PriceUrl::isGlobalAddress(net::IpAddress(QString::fromLatin1(address))), global)
            << address;
}

// Resolves from a fixed map and remembers the names it was asked for. A name without an entry
// gives an empty list instead of an exception, which is how a test plays a host that does not
// exist.
class FakeResolver final : public HostResolver
{
public:
    std::map<QString, QList<net::IpAddress>> answers;
    QStringList asked;

    QCoro::Task<QList<net::IpAddress>> resolve(QString host) override
    {
        // Noted before the lookup, so names without an answer are listed as well.
        asked.push_back(host);
        const auto it = answers.find(host);
        co_return it == answers.end() ? QList<net::IpAddress>{} : it->second;
    }
};

TEST(PriceUrl, EveryResolvedAddressIsChecked)
{
    auto resolver = std::make_shared<FakeResolver>();
    resolver->answers[QStringLiteral("shop.ir")] = {net::IpAddress(QStringLiteral("8.8.8.8"))};
    // One public and one private address: a single bad answer must refuse the whole host, since
    // otherwise the connection could end up at the private one.
    resolver->answers[QStringLiteral("mixed.shop.ir")] = {
        net::IpAddress(QStringLiteral("8.8.4.4")), net::IpAddress(QStringLiteral("192.168.0.9"))};
    resolver->answers[QStringLiteral("cgnat.shop.ir")] = {
        net::IpAddress(QStringLiteral("100.70.0.1"))};
    resolver->answers[QStringLiteral("mapped.shop.ir")] = {
        net::IpAddress(QStringLiteral("::ffff:127.0.0.1"))};
    const AddressPolicy global = &PriceUrl::isGlobalAddress;

    // The address is written as SHOP.IR. with a trailing dot, while the map only knows shop.ir, so
    // this succeeds only if canonicalHost lowers the case and drops the dot. The recorded name
    // below confirms it.
    EXPECT_EQ(syncAwait(checkedAddress(
                  PriceUrl::canonicalHost(QStringLiteral("https://SHOP.ir./p")), resolver, global)),
              net::IpAddress(QStringLiteral("8.8.8.8")));
    EXPECT_EQ(resolver->asked, QStringList{QStringLiteral("shop.ir")});

    // Two different endings. A name that resolves to a forbidden address is an unsupported site, a
    // name with no address is a network error. 127.1 has no entry in the map either, yet it is
    // expected to be an unsupported site, so its form decides and not the empty answer.
    const std::vector<std::pair<const char*, QString>> refused{
        {"mixed.shop.ir", PriceFetchFailure::kUnsupportedSite},
        {"cgnat.shop.ir", PriceFetchFailure::kUnsupportedSite},
        {"mapped.shop.ir", PriceFetchFailure::kUnsupportedSite},
        {"127.1", PriceFetchFailure::kUnsupportedSite},
        {"missing.shop.ir", PriceFetchFailure::kNetworkError},
    };
    for (const auto& [host, code] : refused) {
        SCOPED_TRACE(host);
        try {
            syncAwait(checkedAddress(
                PriceUrl::canonicalHost(QStringLiteral("https://%1/").arg(QLatin1String(host))),
                resolver, global));
            // Reached only if nothing was thrown. It records the failure without leaving the loop,
            // so the remaining hosts are still tried.
            ADD_FAILURE() << "allowed";
        } catch (const PriceFetchFailure& failure) {
            EXPECT_EQ(failure.code(), code);
        }
    }
}

// Answers from memory, in order; records each address asked for.
class FakeTransport final : public PageTransport
{
public:
    // Taken from the front, one for each request; a test fills it in the order in which the
    // requests are expected.
    std::deque<PageAnswer> answers;
    QStringList asked;

    QCoro::Task<PageAnswer> get(QUrl url) override
    {
        // Recorded before the queue is checked, so a request that ends in the refused error still
        // counts as made.
        asked.push_back(url.toString());
        // A request beyond the prepared answers fails like a dead connection. The exception is
        // carried by the task and comes out where the fetcher awaits it.
        if (answers.empty())
            throw PriceFetchFailure(PriceFetchFailure::kNetworkError, QStringLiteral("refused"));
        PageAnswer answer = answers.front();
        answers.pop_front();
        co_return answer;
    }
};

// The defaults let a case name only what matters to it: page(403) has no body and no locations,
// page(302, {}, {"/1"}) is a plain redirect.
PageAnswer page(int status, QByteArray body = {}, QStringList locations = {})
{
    return {status, std::move(locations), std::move(body)};
}

// The offer is pasted in as raw JSON and closed by the product's own brace, so the caller passes a
// complete JSON value such as {"price":5000}.
QByteArray ldPage(const char* offer)
{
    return QByteArray(R"(<script type="application/ld+json">{"@type":"Product","offers":)") +
           offer + "}</script>";
}

// States no currency, so the unit of the site applies. With the fixture's rial the result stays
// 5000.
const QByteArray kPricedPage = ldPage(R"({"price":5000})");

class PricePageFetcherTest : public ::testing::Test
{
protected:
    // Declared before the fetcher, which is constructed from it. Both point to the same object, so
    // answers queued by a test reach the fetcher.
    std::shared_ptr<FakeTransport> transport = std::make_shared<FakeTransport>();
    PricePageFetcher fetcher{transport};
    // Passed to every fetch call, so a test can change the domains, adapter or price unit between
    // two calls and the next one uses the new values.
    RadarSite site{QStringLiteral("shop"),    QStringLiteral("Shop"), kDomains,
                   QStringLiteral("generic"), QStringLiteral("rial"), {}};

    // The failure's text form, or "ok <price>".
    QString outcome(const QString& url)
    {
        // Success and failure are folded into one text so that a table row can state either.
        // Reading the price without a check relies on fetch throwing not_found when a page has
        // none, which the second row of the table below confirms.
        try {
            const PageReading reading = syncAwait(fetcher.fetch(url, site));
            return QStringLiteral("ok %1").arg(*reading.price);
        } catch (const PriceFetchFailure& failure) {
            return failure.toString();
        }
    }
};

TEST_F(PricePageFetcherTest, AnswersAndRedirects)
{
    struct Case
    {
        const char* name;
        // May hold more answers than the case should use; the surplus shows that the fetcher
        // stopped in time.
        std::vector<PageAnswer> answers;
        QString outcome;
        // How many times the transport was asked. It tells a redirect target that was refused
        // beforehand from one that was requested and then failed.
        int requests;
    };
    const QString url = QStringLiteral("https://shop.ir/p/1");
    // An amount holds at most 1,000,000,000,000,000 rials and a toman is ten rials, so
    // 100,000,000,000,001 toman becomes 1,000,000,000,000,010 and is refused. 1e18 toman would be
    // 1e19 rials, more than a signed 64-bit integer can hold, and must end as not found instead of
    // wrapping to a wrong price. Among the redirects, two locations are refused outright and not
    // settled by taking the first, and each target passes the address rules before it is
    // requested.
    const std::vector<Case> cases{
        {"a page with a price", {page(200, kPricedPage)}, "ok 5000", 1},
        {"a page without a price", {page(200, "<html></html>")}, "PriceFetchFailure(not_found)", 1},
        {"the most rials an amount holds",
         {page(200, ldPage(R"({"price":1000000000000000})"))},
         "ok 1000000000000000",
         1},
        {"a rial more than an amount holds",
         {page(200, ldPage(R"({"price":1000000000000001})"))},
         "PriceFetchFailure(not_found)",
         1},
        {"a toman more than an amount holds as rials",
         {page(200, ldPage(R"({"price":100000000000001,"priceCurrency":"IRT"})"))},
         "PriceFetchFailure(not_found)",
         1},
        {"a price in toman that overflows as rials",
         {page(200, ldPage(R"({"price":1e18,"priceCurrency":"IRT"})"))},
         "PriceFetchFailure(not_found)",
         1},
        {"blocked", {page(403)}, "PriceFetchFailure(blocked: HTTP 403)", 1},
        {"too many requests", {page(429)}, "PriceFetchFailure(blocked: HTTP 429)", 1},
        {"missing", {page(404)}, "PriceFetchFailure(http_error: HTTP 404)", 1},
        {"unavailable", {page(503)}, "PriceFetchFailure(http_error: HTTP 503)", 1},
        {"an absolute path on the same host",
         {page(301, {}, {"/p/2"}), page(200, kPricedPage)},
         "ok 5000",
         2},
        {"to plain http",
         {page(302, {}, {"http://shop.ir/p"})},
         "PriceFetchFailure(unsupported_site: http://shop.ir/p)",
         1},
        {"to a private address",
         {page(302, {}, {"https://10.0.0.1/p"})},
         "PriceFetchFailure(unsupported_site: https://10.0.0.1/p)",
         1},
        {"without a location", {page(302)}, "PriceFetchFailure(invalid_url)", 1},
        {"a blank location", {page(302, {}, {"  "})}, "PriceFetchFailure(invalid_url:   )", 1},
        {"several locations",
         {page(302, {}, {"/a", "/b"}), page(200, kPricedPage)},
         "PriceFetchFailure(invalid_url: /a, /b)",
         1},
        {"three redirects",
         {page(302, {}, {"/1"}), page(302, {}, {"/2"}), page(302, {}, {"/3"}),
          page(200, kPricedPage)},
         "ok 5000",
         4},
        {"four redirects",
         {page(302, {}, {"/1"}), page(302, {}, {"/2"}), page(302, {}, {"/3"}),
          page(302, {}, {"/4"}), page(200, kPricedPage)},
         "PriceFetchFailure(http_error: too many redirects)",
         4},
        {"no answer", {}, "PriceFetchFailure(network_error: refused)", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Replaces whatever the previous case left over. The case with several locations, for
        // example, leaves its priced page unused, and that page would otherwise answer the next
        // case.
        transport->answers.assign(c.answers.begin(), c.answers.end());
        transport->asked.clear();
        EXPECT_EQ(outcome(url), c.outcome);
        // Up to three redirects are followed, which makes four requests. A fourth redirect answer
        // ends the fetch there, so its priced page is never asked for and the count is again four.
        EXPECT_EQ(transport->asked.size(), c.requests);
    }
    // The last row has no answers at all, so the only address recorded is the one the fetch
    // started with.
    EXPECT_EQ(transport->asked.back(), url);
}

TEST_F(PricePageFetcherTest, RefusedAddressesMakeNoRequest)
{
    for (const char* url : {"http://shop.ir/p", "https://10.1.2.3/p", "https://other.ir/p",
                            "https://shop.ir:8443/p", "https://[::1]/p"}) {
        // The text carries no detail here, whereas a refused redirect names its target, because
        // the caller already knows the address it passed in.
        EXPECT_EQ(outcome(QString::fromLatin1(url)), "PriceFetchFailure(unsupported_site)") << url;
    }
    EXPECT_TRUE(transport->asked.isEmpty());
}

TEST_F(PricePageFetcherTest, ReadsOnlyTheFirstTwoMillionCharacters)
{
    // The tag is written over filler of the same length, so the body stays at 3,000,000 bytes and
    // the price starts at 2,500,000, beyond the part that is read. A not_found result therefore
    // means the limit was applied before parsing.
    QByteArray body(3'000'000, 'x');
    const QByteArray late = R"(<meta property="product:price:amount" content="900">)";
    body.replace(2'500'000, late.size(), late);
    transport->answers = {page(200, body)};
    EXPECT_EQ(outcome(QStringLiteral("https://shop.ir/p")), "PriceFetchFailure(not_found)");
    // The body is plain ASCII, one byte to a character, so the cut text has exactly the limit's
    // length.
    EXPECT_EQ(pageText(body).size(), PricePageFetcher::kMaxPageCharacters);
}

TEST_F(PricePageFetcherTest, TheShopAdapterReadsTheProductApi)
{
    site.domains = {QStringLiteral("digikala.com")};
    site.adapter = QStringLiteral("digikala");
    const QString url = QStringLiteral("https://www.digikala.com/product/dkp-55/x");
    // A search address holds no product number, so there is no API address to build and the fetch
    // fails before any request.
    EXPECT_EQ(outcome(QStringLiteral("https://www.digikala.com/search")),
              "PriceFetchFailure(not_found)");
    EXPECT_TRUE(transport->asked.isEmpty());

    // Valid JSON without a product is treated like a page without a price.
    transport->answers = {page(200, "{}")};
    EXPECT_EQ(outcome(url), "PriceFetchFailure(not_found)");
    // Only the API address is requested, built from the 55 in dkp-55; the product page itself is
    // never fetched.
    EXPECT_EQ(transport->asked,
              QStringList{QStringLiteral("https://api.digikala.com/v2/product/55/")});
    // Unlike an ordinary page, the API answer is not followed when it redirects: a 302 is reported
    // as an HTTP error.
    transport->answers = {page(302, {}, {"https://www.digikala.com/"})};
    EXPECT_EQ(outcome(url), "PriceFetchFailure(http_error: HTTP 302)");
    // A body that does not parse must end as not_found and not let a JSON exception out of the
    // fetch.
    transport->answers = {page(200, "not json")};
    EXPECT_EQ(outcome(url), "PriceFetchFailure(not_found)");
    // The site's unit is still rial here, so the selling price passes through unchanged.
    transport->answers = {page(200, R"({"data":{"product":{"default_variant":
        {"status":"marketable","price":{"selling_price":4200}}}}})")};
    EXPECT_EQ(outcome(url), "ok 4200");
    // The shop writes toman: a price that fits 64 bits may still not fit an amount as rials.
    site.priceUnit = QStringLiteral("toman");
    // Ten times 1e17 is 1e18, which still fits a signed 64-bit integer, so a check for overflow
    // alone would let it through. The limit of an amount is what it exceeds.
    transport->answers = {page(200, R"({"data":{"product":{"default_variant":
        {"status":"marketable","price":{"selling_price":1e17}}}}})")};
    EXPECT_EQ(outcome(url), "PriceFetchFailure(not_found)");
}

TEST(CappedBody, StopsAtTheCap)
{
    // With a cap of 10 the first five bytes fit. Of the next seven only five do, so they are kept,
    // the rest is dropped and append returns false to tell the reader to stop.
    net::CappedBody body(10);
    EXPECT_TRUE(body.append("12345"));
    EXPECT_FALSE(body.append("6789012"));
    EXPECT_EQ(body.bytes(), "1234567890");
    EXPECT_TRUE(body.cut());
    // Once cut, the body takes nothing more and keeps answering false.
    EXPECT_FALSE(body.append("x"));
    EXPECT_EQ(body.bytes().size(), 10);
}

} // namespace
} // namespace orvane::price_fetch_test

namespace orvane::price_fetch_transport_test {
namespace {

using testing::syncAwait;
using testing::TestHttpServer;
using testing::TestResponse;

TEST(SystemHostResolver, ResolvesThroughTheNetworkModule)
{
    SystemHostResolver resolver;
    // An address given as text comes back as that one address.
    const QList<net::IpAddress> literal = syncAwait(resolver.resolve(QStringLiteral("127.0.0.1")));
    EXPECT_EQ(literal, QList<net::IpAddress>{net::IpAddress(QStringLiteral("127.0.0.1"))});
    const QList<net::IpAddress> local = syncAwait(resolver.resolve(QStringLiteral("localhost")));
    // Needed because the loop below would pass without checking anything if the list were empty.
    EXPECT_FALSE(local.isEmpty());
    for (const net::IpAddress& address : local)
        EXPECT_TRUE(address.isLoopback()) << address.toString().toStdString();
    // An empty name gives an empty list and no exception.
    EXPECT_TRUE(syncAwait(resolver.resolve(QString())).isEmpty());
}

class LoopbackResolver final : public HostResolver
{
public:
    QStringList asked;
    QCoro::Task<QList<net::IpAddress>> resolve(QString host) override
    {
        asked.push_back(host);
        co_return QList<net::IpAddress>{net::IpAddress(QStringLiteral("127.0.0.1"))};
    }
};

// The real transport against a local server, told that loopback is allowed (the rules never
// allow it) and resolving every name to it.
class NetworkPageTransportTest : public ::testing::Test
{
protected:
    std::shared_ptr<LoopbackResolver> resolver = std::make_shared<LoopbackResolver>();
    TestHttpServer server;
    // The resolver above has to exist before this line runs. The policy accepts loopback alone,
    // and 1000 is the body cap in bytes that CutsALongBodyWhileReadingIt relies on.
    NetworkPageTransport transport{
        {resolver, [](const net::IpAddress& address) { return address.isLoopback(); }, 1000}};

    QUrl address(const char* path) const
    {
        // Mixed case and a trailing dot are deliberate: they let a test see that the name is
        // normalised before it is resolved and sent. The server's own port fills the first
        // placeholder, the path the second.
        return QUrl(
            QStringLiteral("http://Shop.Test.:%1%2").arg(server.port()).arg(QLatin1String(path)));
    }
};

TEST_F(NetworkPageTransportTest, ConnectsToTheCheckedAddressUnderTheShopsName)
{
    // A redirect with a relative target: the transport must hand back both the status and the
    // location as they came, since following and checking belong to the fetcher.
    server.enqueue(TestResponse(302, "", "text/html", {{"Location", "/next"}}));
    const PageAnswer answer = syncAwait(transport.get(address("/p?x=1")));
    EXPECT_EQ(answer.status, 302);
    EXPECT_EQ(answer.locations, QStringList{QStringLiteral("/next")});
    EXPECT_EQ(resolver->asked, QStringList{QStringLiteral("shop.test")});
    ASSERT_EQ(server.requestCount(), 1); // the redirect is not followed
    const auto request = server.requests().front();
    // The query travels separately from the path, so /p?x=1 arrives as /p and x=1.
    EXPECT_EQ(request.path, "/p");
    EXPECT_EQ(request.rawQuery, "x=1");
    EXPECT_EQ(request.header("Host"), "shop.test:" + std::to_string(server.port()));
    EXPECT_EQ(request.header("User-Agent"), NetworkPageTransport::kUserAgent.toStdString());
    EXPECT_EQ(request.header("Accept-Language"), "fa-IR,fa;q=0.9,en;q=0.5");
    // Requests to outside shops carry no credentials and no cookies.
    EXPECT_FALSE(request.hasHeader("Authorization"));
    EXPECT_FALSE(request.hasHeader("Cookie"));
}

TEST_F(NetworkPageTransportTest, CutsALongBodyWhileReadingIt)
{
    // Fifty times the cap. The answer keeps its status and the first 1000 bytes, so a long page is
    // shortened and not turned into a failure.
    server.enqueue(TestResponse(200, std::string(50'000, 'x'), "text/html"));
    const PageAnswer answer = syncAwait(transport.get(address("/big")));
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.body.size(), 1000);
}

TEST_F(NetworkPageTransportTest, ErrorStatusesAreAnswersForTheFetcherToJudge)
{
    // The transport throws for none of these statuses and passes the body on, even an empty one.
    // The fetcher then calls 403 and 429 blocked and the others an HTTP error, as the table of
    // AnswersAndRedirects shows for 403, 404, 429 and 503.
    const std::vector<std::pair<int, std::string>> cases{
        {403, "denied"}, {404, "gone"}, {429, ""}, {500, "broken"}, {503, "later"}};
    for (const auto& [status, body] : cases) {
        SCOPED_TRACE(status);
        server.enqueue(TestResponse(status, body, "text/html"));
        const PageAnswer answer = syncAwait(transport.get(address("/p")));
        EXPECT_EQ(answer.status, status);
        EXPECT_EQ(answer.body.toStdString(), body);
        EXPECT_TRUE(answer.locations.isEmpty());
    }
}

TEST_F(NetworkPageTransportTest, ARefusedConnectionIsANetworkError)
{
    const testing::RefusingPort refusing;
    try {
        // The name resolves to loopback and passes the policy, so the failure can only come from
        // the connection itself.
        syncAwait(
            transport.get(QUrl(QStringLiteral("http://shop.test:%1/p").arg(refusing.port()))));
        ADD_FAILURE() << "answered";
    } catch (const PriceFetchFailure& failure) {
        EXPECT_EQ(failure.code(), PriceFetchFailure::kNetworkError);
        // The detail is optional, so its presence is tested before it is looked into.
        EXPECT_TRUE(failure.detail() && !failure.detail()->isEmpty());
    }
}

TEST_F(NetworkPageTransportTest, RefusesAnAddressOutsideThePolicy)
{
    NetworkPageTransport global{{resolver, &PriceUrl::isGlobalAddress, 1000}};
    try {
        syncAwait(global.get(address("/p")));
        ADD_FAILURE() << "connected";
    } catch (const PriceFetchFailure& failure) {
        EXPECT_EQ(failure.code(), PriceFetchFailure::kUnsupportedSite);
    }
    // The server is listening on that very port, so a count of zero shows that the address was
    // refused before any request went out.
    EXPECT_EQ(server.requestCount(), 0);
}

} // namespace
} // namespace orvane::price_fetch_transport_test
