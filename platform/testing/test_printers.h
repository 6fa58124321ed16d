#pragma once

// How GoogleTest prints the values the tests compare most. Every test file sees this (the test
// executables include it first, so the printer is the same in each file). Without it
// GoogleTest picks a printer for a JSON value by trying each of its PrintTo and stream operator
// overloads against the value's implicit conversions, in every file that compares JSON: that
// cost more compile time than the rest of the file's assertions together.

#include <gtest/gtest-printers.h>
#include <nlohmann/json_fwd.hpp>

#include <iosfwd>

namespace testing::internal {

// The compact text of the value, as the value's stream operator writes it.
template<> class UniversalPrinter<nlohmann::ordered_json>
{
public:
    static void Print(const nlohmann::ordered_json& value, std::ostream* out);
};

} // namespace testing::internal
