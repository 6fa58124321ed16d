#pragma once

// A large answer of the invoices' API (an invoice of hundreds of lines, a long revision
// history) asked for as bytes and read on the thread pool: the window's thread only waits for
// it. A refusal and a body that is not JSON end as the same InvoicingException a JSON answer's
// do; a body of the wrong shape throws the reader's MalformedAnswer.

#include "api/api_request.h"
#include "foundation/invoicing_exception.h"
#include "platform/async/in_background.h"
#include "platform/http/json_parse.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>

#include <optional>
#include <string_view>
#include <type_traits>

namespace orvane {

// The request's refusal with its body read as JSON, as a JSON answer's would be.
inline InvoicingException invoicingFailureOfBytes(const HttpFailure& failure)
{
    std::optional<HttpResponse> response = failure.response();
    if (response && response->data->is_null() && !response->rawBody.isEmpty()) {
        Json body = parseJsonOrDiscarded(
            std::string_view(response->rawBody.constData(), std::size_t(response->rawBody.size())));
        if (!body.is_discarded())
            response->data = std::move(body);
    }
    return InvoicingException::fromFailure(
        HttpFailure(failure.request(), std::move(response), failure.kind(), failure.message()));
}

template<typename Read>
QCoro::Task<std::invoke_result_t<Read, const Json&>>
readAnswerOffThread(std::shared_ptr<HubApiClient> client, HttpRequest request, Read read)
{
    using Value = std::invoke_result_t<Read, const Json&>;
    request.responseType = ResponseType::bytes;
    HttpResponse response =
        co_await sendApi(std::move(client), std::move(request), &invoicingFailureOfBytes);
    std::optional<Value> value = co_await inBackground(
        QCoreApplication::instance(),
        [body = response.rawBody, read = std::move(read)]() -> std::optional<Value> {
            if (body.trimmed().isEmpty())
                return read(Json());
            const Json json =
                parseJsonOrDiscarded(std::string_view(body.constData(), std::size_t(body.size())));
            if (json.is_discarded())
                return std::nullopt;
            return read(json);
        });
    if (!value) {
        HttpRequest asked = response.request;
        throw InvoicingException::fromFailure(HttpFailure(std::move(asked), std::move(response),
                                                          HttpFailureKind::other,
                                                          QStringLiteral("The response body is "
                                                                         "not valid JSON.")));
    }
    co_return std::move(*value);
}

} // namespace orvane
