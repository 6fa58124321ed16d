#pragma once

#include "api/hub_api_client.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

namespace orvane {

// What an area makes of a failed request: the exception its callers catch. It runs after the
// request, so it must own whatever it captures.
using FailureMapping = std::function<std::exception_ptr(const HttpFailure&)>;

// A value, or the exception its callers would catch instead.
template<typename T> struct ApiResult
{
    std::optional<T> value;
    std::exception_ptr failure;
};

// A request relative to the client's base URL.
HttpRequest apiRequest(const char* method, QString path, QueryParameters query = {},
                       HttpBody body = {});

// Sends the request and throws what `mapFailure` makes of an HTTP failure (the failure itself
// without a mapping); any other error passes unchanged. The coroutine owns the client and the
// request, so its caller (a repository) may be gone before the answer comes.
QCoro::Task<HttpResponse> sendApi(std::shared_ptr<HubApiClient> client, HttpRequest request,
                                  FailureMapping mapFailure = {});

// As sendApi(), with what it would throw for an HTTP failure in the result: requests that go
// out at every start fail at every start without a server, and an exception would unwind every
// frame up to their caller. Any other error passes as thrown.
QCoro::Task<ApiResult<HttpResponse>> trySendApi(std::shared_ptr<HubApiClient> client,
                                                HttpRequest request,
                                                FailureMapping mapFailure = {});

// The same for a mapping that returns the area's exception by value.
template<typename Exception>
    requires(!std::is_same_v<Exception, std::exception_ptr>)
QCoro::Task<HttpResponse> sendApi(std::shared_ptr<HubApiClient> client, HttpRequest request,
                                  Exception (*toException)(const HttpFailure&))
{
    return sendApi(std::move(client), std::move(request),
                   FailureMapping([toException](const HttpFailure& failure) {
                       return std::make_exception_ptr(toException(failure));
                   }));
}

// For a request whose answer is not read: it is asked for as bytes, so a success body that is
// not JSON does not fail it.
template<typename Mapping>
QCoro::Task<> sendApiIgnoringAnswer(std::shared_ptr<HubApiClient> client, HttpRequest request,
                                    Mapping mapFailure)
{
    request.responseType = ResponseType::bytes;
    co_await sendApi(std::move(client), std::move(request), std::move(mapFailure));
}

} // namespace orvane
