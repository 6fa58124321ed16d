#pragma once

#include "platform/http/http_types.h"
#include "platform/http/json_box.h"
#include "platform/http/json_fwd.h"

#include <QString>

#include <optional>
#include <vector>

namespace orvane {

// One member of an error body's `errors` object.
struct FieldError
{
    QString field;
    // The member's items when it is a list; a member that is no list (a bare text, an object,
    // null) has none, like an empty list.
    std::vector<JsonBox> messages;

    // The first item, when the member is a non-empty list.
    const Json* first() const { return messages.empty() ? nullptr : &*messages.front(); }

    bool operator==(const FieldError& other) const = default;
};

// What a failure body says, read once for every area; each area picks from it by its own rule.
struct ErrorBody
{
    // Whether there was a body and it was a JSON object; everything below is empty otherwise.
    bool isObject = false;
    // `message`, when it is a text (an empty text counts).
    std::optional<QString> message;
    // `errors`, when it is an object (even an empty one): its members in body order.
    std::optional<std::vector<FieldError>> fieldErrors;
    // `error` and `status` as they came; null when absent.
    JsonBox code;
    JsonBox status;

    // The first field's first item, when that field is a non-empty list; later fields are not
    // looked at.
    const Json* firstFieldItem() const;
    // The same item only when it is a text.
    std::optional<QString> firstFieldText() const;
    // The first field, in body order, whose first item is a text.
    std::optional<QString> firstTextFieldMessage() const;
    // That field's text, else `message`.
    std::optional<QString> fieldOrMessage() const;
    // `error` when it is a text.
    std::optional<QString> textCode() const;

    bool operator==(const ErrorBody& other) const = default;
};

// A text as it is, any other value as its JSON text (a number 42 reads "42").
QString errorTextOf(const Json& value);

// Reads a decoded body; anything but an object gives an empty ErrorBody.
ErrorBody readErrorBody(const Json& body);

// Whether a request that asked for its answer as bytes has its error body read.
enum class BytesErrorBody { read, ignored };

// The failure's body: the decoded one, or for a request that asked for bytes its raw body parsed
// here (unless `bytes` says not to). No answer, or a body that is not a JSON object, gives an
// empty ErrorBody.
ErrorBody readErrorBody(const HttpFailure& failure, BytesErrorBody bytes = BytesErrorBody::read);

} // namespace orvane
