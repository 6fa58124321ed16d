// Test equipment: appends one line to the file that ORVANE_TEST_LOG names (nothing without it).
#pragma once

#include <string>

namespace orvane::testing {

void logLine(const std::string& line);
// Lower-case hexadecimal of the bytes, so any text survives a line of the log.
std::string hex(const std::string& bytes);
std::string wideToHexUtf8(const wchar_t* text);

} // namespace orvane::testing
