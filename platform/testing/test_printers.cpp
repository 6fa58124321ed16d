#include "platform/testing/test_printers.h"

#include <nlohmann/json.hpp>

#include <ostream>

namespace testing::internal {

void UniversalPrinter<nlohmann::ordered_json>::Print(const nlohmann::ordered_json& value,
                                                     std::ostream* out)
{
    // A text that is not UTF-8 is shown replaced rather than ending the failure report.
    *out << value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

} // namespace testing::internal
