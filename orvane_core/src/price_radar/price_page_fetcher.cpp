/*
 * Gets the price reading for a radar site's product URL, or throws PriceFetchFailure with a code
 * for the reason. fetch() first checks the URL against the site's domains, then takes one of two
 * ways: the digikala adapter asks an API address planned from the URL and reads JSON, while other
 * sites have the page itself fetched and parsed, with redirects followed hop by hop. Both ways
 * share checkStatus(), the text limit in pageText() and withPrice(), so a returned reading has a
 * price that converts to rials.
 */
#include "price_radar/price_page_fetcher.h"

#include "platform/http/json_parse.h"
#include "price_radar/price_url.h"

namespace orvane {
namespace {

void checkStatus(int status)
{
    const QString detail = QStringLiteral("HTTP %1").arg(status);
    // These statuses must be picked out first, as the range test below would report them as plain
    // HTTP errors. So 403 is a block, 404 an HTTP error, and 204 passes.
    if (status == 401 || status == 403 || status == 429 || status == 490)
        throw PriceFetchFailure(PriceFetchFailure::kBlocked, detail);
    if (status < 200 || status > 299)
        throw PriceFetchFailure(PriceFetchFailure::kHttpError, detail);
}

// The `Location` value resolved against the current address; nothing when it does not read.
std::optional<QString> resolveLocation(const QString& current, const QString& location)
{
    const QString trimmed = location.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    // Strict mode rejects a malformed address instead of repairing it, so the redirect is refused
    // rather than sent to a guessed place.
    const QUrl base(current, QUrl::StrictMode);
    const QUrl reference(trimmed, QUrl::StrictMode);
    if (!base.isValid() || !reference.isValid())
        return std::nullopt;
    // A relative value borrows what it lacks from the current address: "/p/2" received at "/a/1"
    // leads to "/p/2" on the same scheme and host.
    return base.resolved(reference).toString(QUrl::FullyEncoded);
}

// A reading whose price holds in rials, or "not_found": a page without one, or with more than any
// amount may hold, is one the radar cannot read.
PageReading withPrice(std::optional<PageReading> reading, const QString& sitePriceUnit)
{
    if (!reading || !reading->rials(sitePriceUnit))
        throw PriceFetchFailure(PriceFetchFailure::kNotFound);
    return std::move(*reading);
}

QCoro::Task<PageReading> fetchFromShopApi(std::shared_ptr<PageTransport> transport, QString url,
                                          QString sitePriceUnit)
{
    // The plan pairs the API address with the variant to pick from its answer; a URL that gives no
    // plan counts as not found before anything is sent.
    const auto plan = DigikalaReader::plan(url);
    if (!plan)
        throw PriceFetchFailure(PriceFetchFailure::kNotFound);
    const PageAnswer answer = co_await transport->get(QUrl(plan->apiUrl));
    // Redirects are not followed on this way: a 302 fails here as an HTTP error.
    checkStatus(answer.status);
    const QString text = pageText(answer.body);
    if (text.isEmpty())
        throw PriceFetchFailure(PriceFetchFailure::kNotFound);
    // Broken JSON comes back as a discarded value rather than an exception. An object cut off at
    // the page limit ends up here too.
    const Json decoded = parseJsonOrDiscarded(text.toStdString());
    if (decoded.is_discarded())
        throw PriceFetchFailure(PriceFetchFailure::kNotFound);
    co_return withPrice(DigikalaReader::parse(decoded, plan->variantId), sitePriceUnit);
}

QCoro::Task<PageReading> fetchPage(std::shared_ptr<PageTransport> transport, QString url,
                                   QStringList domains, QString sitePriceUnit)
{
    QString current = url;
    for (int redirects = 0;; ++redirects) {
        // Checked before sending. If the limit were 5, six requests could go out, and a redirect
        // from the sixth would throw instead of causing a seventh.
        if (redirects > PricePageFetcher::kMaxRedirects)
            throw PriceFetchFailure(PriceFetchFailure::kHttpError,
                                    QStringLiteral("too many redirects"));
        const PageAnswer answer = co_await transport->get(QUrl(current, QUrl::StrictMode));
        // The whole 3xx range is treated as a redirect, so even a 304 without a location ends as
        // an invalid URL below.
        if (answer.status < 300 || answer.status > 399) {
            checkStatus(answer.status);
            co_return withPrice(PricePageParser().parse(pageText(answer.body)), sitePriceUnit);
        }
        // Several targets name no one place to go: this page's failure, not the run's.
        if (answer.locations.size() > 1)
            throw PriceFetchFailure(PriceFetchFailure::kInvalidUrl,
                                    answer.locations.join(QStringLiteral(", ")));
        const std::optional<QString> raw =
            answer.locations.isEmpty() ? std::nullopt : std::optional(answer.locations.front());
        const auto next = raw ? resolveLocation(current, *raw) : std::nullopt;
        if (!next)
            throw PriceFetchFailure(PriceFetchFailure::kInvalidUrl, raw);
        // fetch() vetted only the starting address, so each hop has to pass the domain check again
        // before it is requested.
        if (!PriceUrl::isFetchable(*next, domains))
            throw PriceFetchFailure(PriceFetchFailure::kUnsupportedSite, raw);
        // The next relative location is resolved against this address, not the one the fetch began
        // with.
        current = *next;
    }
}

} // namespace

// The text in m_what comes from toString(), which reads the code and detail, so both members must
// stay declared before it.
PriceFetchFailure::PriceFetchFailure(QString code, std::optional<QString> detail)
    : m_code(std::move(code)), m_detail(std::move(detail)), m_what(toString().toStdString())
{
}

QString PriceFetchFailure::toString() const
{
    if (m_detail)
        return QStringLiteral("PriceFetchFailure(%1: %2)").arg(m_code, *m_detail);
    return QStringLiteral("PriceFetchFailure(%1)").arg(m_code);
}

QString pageText(const QByteArray& body)
{
    QString text = QString::fromUtf8(body);
    // The limit applies after decoding and counts UTF-16 units, so a Persian letter of two UTF-8
    // bytes counts once.
    if (text.size() > PricePageFetcher::kMaxPageCharacters)
        text.truncate(PricePageFetcher::kMaxPageCharacters);
    return text;
}

PricePageFetcher::PricePageFetcher(std::shared_ptr<PageTransport> transport)
    : m_transport(std::move(transport))
{
}

QCoro::Task<PageReading> PricePageFetcher::fetch(QString url, RadarSite site) const
{
    // The frame keeps its own transport: nothing of the fetcher is read after a suspension.
    std::shared_ptr<PageTransport> transport = m_transport;
    if (!PriceUrl::isFetchable(url, site.domains))
        throw PriceFetchFailure(PriceFetchFailure::kUnsupportedSite);
    // The domains are not passed on here, because this way requests the planned API address and
    // follows no redirects.
    if (site.adapter == QLatin1String("digikala"))
        co_return co_await fetchFromShopApi(std::move(transport), std::move(url), site.priceUnit);
    co_return co_await fetchPage(std::move(transport), std::move(url), site.domains,
                                 site.priceUnit);
}

} // namespace orvane
