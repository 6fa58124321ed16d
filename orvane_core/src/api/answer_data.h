#pragma once

// The `data` envelope the APIs wrap their answers in ({"data": …}), unwrapped in one place.

#include "platform/http/json.h"

namespace orvane::json_read {

// What an answer's `data` must be for a reader to take it.
struct AnswerDataRules
{
    enum class Shape { any, object, list };
    Shape shape = Shape::any;
    // A null `data` is missing, as every null value is; a few readers take it and hand it on.
    bool nullIsMissing = true;
};

// The answer's `data`; nullptr when the answer is not an object or its `data` is missing or of
// another shape. For readers that fail in their own way.
const Json* answerData(const Json& answer, AnswerDataRules rules = {});

// The answer's `data`; fails with MalformedAnswer (a shape fault) naming `record` otherwise.
const Json& answerData(const Json& answer, const char* record, AnswerDataRules rules = {});

} // namespace orvane::json_read
