#pragma once

#include <nlohmann/json.hpp>

namespace orvane {

// Ordered: keeps key order as the server wrote it and exact 64-bit integers.
using Json = nlohmann::ordered_json;

} // namespace orvane
