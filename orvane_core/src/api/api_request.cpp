/*
 * Builds requests and sends them through a client, turning an HTTP failure into the exception the
 * caller's mapping makes. trySendApi does the sending and hands that exception back in its result;
 * sendApi awaits it and throws the exception.
 */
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

QCoro::Task<ApiResult<HttpResponse>> trySendApi(std::shared_ptr<HubApiClient> client,
                                                HttpRequest request, FailureMapping mapFailure)
{
    HttpOutcome outcome;
    // Only HttpFailure is caught; any other exception leaves through the awaiting caller.
    try {
        outcome = co_await client->http().trySend(std::move(request));
    } catch (const HttpFailure& thrown) {
        // One an interceptor threw is mapped alike.
        outcome = thrown;
    }
    ApiResult<HttpResponse> result;
    if (auto* response = std::get_if<HttpResponse>(&outcome)) {
        result.value = std::move(*response);
    } else {
        const HttpFailure& failure = std::get<HttpFailure>(outcome);
        // A mapping must return a non-null exception: sendApi takes a null failure for success and
        // would read the value, which is empty on this path.
        result.failure = mapFailure ? mapFailure(failure) : std::make_exception_ptr(failure);
    }
    co_return result;
}

QCoro::Task<HttpResponse> sendApi(std::shared_ptr<HubApiClient> client, HttpRequest request,
                                  FailureMapping mapFailure)
{
    ApiResult<HttpResponse> result =
        co_await trySendApi(std::move(client), std::move(request), std::move(mapFailure));
    if (result.failure)
        std::rethrow_exception(result.failure);
    co_return std::move(*result.value);
}

} // namespace orvane
