/*
 * Unwraps `data` from an answer in two ways that apply the same rules: one overload gives nullptr
 * for anything unfit, the other fails naming the record and the fault. Both ask shapeFault, where
 * nullptr means the shape fits. The result points into the given answer, so the answer must
 * outlive it.
 */
#include "api/answer_data.h"

#include "api/json_read.h"

namespace orvane::json_read {

namespace {

const char* shapeFault(const Json& data, AnswerDataRules::Shape shape)
{
    switch (shape) {
    case AnswerDataRules::Shape::object:
        return data.is_object() ? nullptr : "is not an object";
    case AnswerDataRules::Shape::list:
        return data.is_array() ? nullptr : "is not a list";
    case AnswerDataRules::Shape::any:
        break;
    }
    return nullptr;
}

} // namespace

const Json* answerData(const Json& answer, AnswerDataRules rules)
{
    if (!answer.is_object())
        return nullptr;
    const auto data = answer.find("data");
    // With nullIsMissing off, a null goes on to shapeFault, which lets it through only for
    // Shape::any.
    if (data == answer.end() || (rules.nullIsMissing && data->is_null()))
        return nullptr;
    return shapeFault(*data, rules.shape) ? nullptr : &*data;
}

const Json& answerData(const Json& answer, const char* record, AnswerDataRules rules)
{
    requireObject(answer, record);
    const auto data = answer.find("data");
    if (data == answer.end() || (rules.nullIsMissing && data->is_null()))
        fail(record, "data", "is missing");
    if (const char* fault = shapeFault(*data, rules.shape))
        fail(record, "data", fault);
    return *data;
}

} // namespace orvane::json_read
