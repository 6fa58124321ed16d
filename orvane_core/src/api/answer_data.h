#pragma once

// The `data` envelope the APIs wrap their answers in ({"data": …}), unwrapped in one place.

#include "api/json_read.h"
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

// The answer's `data` list, each element read by T::fromJson.
template<typename T> std::vector<T> answerList(const Json& answer, const char* record)
{
    return listOf<T>(answerData(answer, record, {.shape = AnswerDataRules::Shape::list}), record,
                     "data");
}

// A paged answer read into `Page` (its `data` records and `hasMore`): `data` as answerList
// reads it, and `meta` read by hasMorePages with `rule`.
template<typename Page>
Page answerPage(const Json& answer, const char* record, Integer rule = Integer::exact)
{
    Page page;
    page.data = answerList<typename decltype(Page::data)::value_type>(answer, record);
    page.hasMore = hasMorePages(answer, record, rule);
    return page;
}

} // namespace orvane::json_read
