#pragma once

#include "platform/http/http_client.h"

#include <memory>
#include <vector>

namespace orvane {

// Tokens travel only over TLS: an API base URL must be https, or plain http to this machine
// (the local stand-in server).
bool isAllowedApiBaseUrl(const QString& baseUrl);

// One API's client: a base URL and an interceptor chain, nothing else (no default headers, no
// time-outs: a request waits as long as the platform lets it). Repositories take the HTTP client
// out of it and call it with paths relative to the base URL.
class HubApiClient
{
public:
    // Throws std::invalid_argument for a base URL that isAllowedApiBaseUrl refuses.
    explicit HubApiClient(QString baseUrl,
                          std::vector<std::shared_ptr<Interceptor>> interceptors = {});

    HttpClient& http() { return m_http; }
    const QString& baseUrl() const { return m_http.options().baseUrl; }
    void addInterceptor(std::shared_ptr<Interceptor> interceptor);

private:
    HttpClient m_http;
};

} // namespace orvane
