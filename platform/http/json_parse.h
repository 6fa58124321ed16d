#pragma once

#include "platform/http/json.h"

#include <string_view>

namespace orvane {

// The deepest nesting of objects and arrays a text may have. Copying, comparing and writing a
// value recurse once per level, so a deeper text (no real answer comes near) is malformed.
inline constexpr int kJsonNestingLimit = 256;

// The one way a JSON text becomes a value. The same value as Json::parse, about twice as fast
// on large answers: an ordered object is built once with all its members instead of growing
// one key at a time. A text that is not exactly one JSON value, or that nests deeper than
// kJsonNestingLimit, gives a discarded value (`is_discarded()`), never an exception. A repeated
// key keeps its first place and its last value; repeats are found by sorting an object's keys,
// so the time grows with the text, not with the square of an object's keys.
Json parseJsonOrDiscarded(std::string_view text);

} // namespace orvane
