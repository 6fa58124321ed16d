/*
 * Smoke test: a container builds a plain provider and returns its value.
 */
#include "platform/providers/providers.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {
inline const Provider<int> p{[](Ref&) { return 1; }};
TEST(Providers, Smoke)
{
    ProviderContainer c;
    EXPECT_EQ(c.read(p), 1);
}
} // namespace
} // namespace orvane
