/*
 * Checks the base URL before an HTTP client is built for it and fills that client's interceptor
 * chain in the order given. The constructor passes the URL through optionsFor, which throws for a
 * refused one, so no HubApiClient is ever constructed with it.
 */
#include "api/hub_api_client.h"

#include "platform/network/ip_address.h"

#include <QUrl>

#include <stdexcept>

namespace orvane {

bool isAllowedApiBaseUrl(const QString& baseUrl)
{
    const QUrl url(baseUrl, QUrl::StrictMode);
    // A relative text such as "/v1" can be a valid QUrl, so the missing host has to be tested
    // separately.
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == u"https")
        return true;
    if (scheme != u"http")
        return false;
    return net::isLoopbackHost(url.host());
}

namespace {

HttpClientOptions optionsFor(QString baseUrl)
{
    // The check comes before the text is moved into the options, as the exception message still
    // needs it.
    if (!isAllowedApiBaseUrl(baseUrl))
        throw std::invalid_argument("API base URL must be https (or http to this machine): " +
                                    baseUrl.toStdString());
    HttpClientOptions options;
    options.baseUrl = std::move(baseUrl);
    return options;
}

} // namespace

HubApiClient::HubApiClient(QString baseUrl, std::vector<std::shared_ptr<Interceptor>> interceptors)
    : m_http(optionsFor(std::move(baseUrl)))
{
    for (auto& interceptor : interceptors)
        m_http.addInterceptor(std::move(interceptor));
}

void HubApiClient::addInterceptor(std::shared_ptr<Interceptor> interceptor)
{
    m_http.addInterceptor(std::move(interceptor));
}

} // namespace orvane
