/*
 * Reads a failed answer's JSON body into an ErrorBody and picks texts out of it. The HttpFailure
 * overload chooses between the decoded body and the raw bytes, then hands over to the Json
 * overload, which fills the members. A `message` or `errors` of an unexpected type is left empty
 * rather than failing the read.
 */
#include "api/error_body.h"

#include "platform/http/json.h"
#include "platform/http/json_parse.h"

#include <string_view>

namespace orvane {

namespace {

std::optional<QString> textOf(const Json* value)
{
    if (!value || !value->is_string())
        return std::nullopt;
    return QString::fromStdString(value->get<std::string>());
}

const Json* memberOf(const Json& object, const char* key)
{
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

} // namespace

const Json* ErrorBody::firstFieldItem() const
{
    return fieldErrors && !fieldErrors->empty() ? fieldErrors->front().first() : nullptr;
}

// For {"a": [5], "b": ["x"]} this gives nothing, as the first item of `a` is a number, whereas
// firstTextFieldMessage goes on to `b` and gives "x".
std::optional<QString> ErrorBody::firstFieldText() const
{
    return textOf(firstFieldItem());
}

std::optional<QString> ErrorBody::firstTextFieldMessage() const
{
    if (!fieldErrors)
        return std::nullopt;
    for (const FieldError& field : *fieldErrors) {
        if (auto text = textOf(field.first()))
            return text;
    }
    return std::nullopt;
}

std::optional<QString> ErrorBody::fieldOrMessage() const
{
    // An empty field text still wins over `message`, as only its presence is tested.
    if (std::optional<QString> field = firstTextFieldMessage())
        return field;
    return message;
}

std::optional<QString> ErrorBody::textCode() const
{
    // An absent `error` leaves a null JSON value here, which fails the string test and gives
    // nothing.
    return textOf(&*code);
}

QString errorTextOf(const Json& value)
{
    return QString::fromStdString(value.is_string() ? value.get<std::string>() : value.dump());
}

ErrorBody readErrorBody(const Json& body)
{
    ErrorBody read;
    if (!body.is_object())
        return read;
    read.isObject = true;
    read.message = textOf(memberOf(body, "message"));
    if (const Json* errors = memberOf(body, "errors"); errors && errors->is_object()) {
        std::vector<FieldError>& fields = read.fieldErrors.emplace();
        fields.reserve(errors->size());
        for (const auto& [field, value] : errors->items()) {
            // A member that is no list still gets its entry, without messages. It therefore counts
            // as the first field when it comes first, and firstFieldText then gives nothing.
            FieldError error{QString::fromStdString(field), {}};
            if (value.is_array())
                error.messages.assign(value.begin(), value.end());
            fields.push_back(std::move(error));
        }
    }
    if (const Json* code = memberOf(body, "error"))
        read.code = *code;
    if (const Json* status = memberOf(body, "status"))
        read.status = *status;
    return read;
}

ErrorBody readErrorBody(const HttpFailure& failure, BytesErrorBody bytes)
{
    const std::optional<HttpResponse>& response = failure.response();
    if (!response)
        return {};
    // A request that asked for bytes leaves its error body undecoded.
    if (bytes == BytesErrorBody::read && response->data->is_null() &&
        !response->rawBody.isEmpty()) {
        // The view borrows the response's bytes, so they are not copied for parsing. A body that
        // is not JSON, such as an HTML page, ends as an empty ErrorBody.
        const Json decoded = parseJsonOrDiscarded(
            std::string_view(response->rawBody.constData(), std::size_t(response->rawBody.size())));
        return readErrorBody(decoded);
    }
    // With `ignored`, an undecoded body is still null here and also gives an empty ErrorBody.
    return readErrorBody(response->data);
}

} // namespace orvane
