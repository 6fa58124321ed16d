#include "platform/http/interceptor.h"

namespace orvane {

QCoro::Task<HttpRequest> Interceptor::onRequest(HttpRequest request)
{
    co_return request;
}

QCoro::Task<HttpResponse> Interceptor::onResponse(HttpResponse response)
{
    co_return response;
}

QCoro::Task<ErrorOutcome> Interceptor::onError(HttpFailure failure)
{
    co_return ErrorOutcome{std::move(failure)};
}

} // namespace orvane
