#pragma once

// The name of the JSON type without its definition: enough to declare functions that take or
// return one. Files that read or write JSON include json.h.

#include <nlohmann/json_fwd.hpp>

namespace orvane {

// Ordered: keeps key order as the server wrote it and exact 64-bit integers.
using Json = nlohmann::ordered_json;

} // namespace orvane
