#pragma once

#include "platform/http/http_types.h"

#include <QCoro/QCoroTask>

#include <variant>

namespace orvane {

// Resolve with a response, or pass a (possibly different) failure on.
using ErrorOutcome = std::variant<HttpResponse, HttpFailure>;

// One link of a client's chain. Request and response steps run in chain order; error steps too,
// until one resolves with a response.
class Interceptor
{
public:
    virtual ~Interceptor() = default;

    virtual QCoro::Task<HttpRequest> onRequest(HttpRequest request);
    virtual QCoro::Task<HttpResponse> onResponse(HttpResponse response);
    virtual QCoro::Task<ErrorOutcome> onError(HttpFailure failure);
};

} // namespace orvane
