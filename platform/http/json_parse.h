#pragma once

#include "platform/http/json.h"

#include <string_view>

namespace orvane {

// The same value as Json::parse, about twice as fast on large answers: an ordered object is
// built once with all its members instead of growing one key at a time. A text that is not
// exactly one JSON value gives a discarded value (`is_discarded()`), never an exception.
Json parseJsonOrDiscarded(std::string_view text);

} // namespace orvane
