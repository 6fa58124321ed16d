#include "api/api_request.h"

namespace orvane {

HttpRequest apiRequest(const char* method, QString path, QueryParameters query, HttpBody body)
{
    HttpRequest request;
    request.method = QString::fromLatin1(method);
    request.path = std::move(path);
    request.query = std::move(query);
    request.body = std::move(body);
    return request;
}

QCoro::Task<HttpResponse> sendApi(std::shared_ptr<HubApiClient> client, HttpRequest request,
                                  FailureMapping mapFailure)
{
    std::exception_ptr mapped;
    try {
        co_return co_await client->http().send(std::move(request));
    } catch (const HttpFailure& failure) {
        if (!mapFailure)
            throw;
        mapped = mapFailure(failure);
    }
    std::rethrow_exception(mapped);
}

} // namespace orvane
