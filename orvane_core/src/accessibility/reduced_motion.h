#pragma once

namespace orvane {

// The environment variable that asks for less motion. Qt reports no such system setting on
// this platform, so the user (or a test run) sets it: "1", "true", "yes" or "on" ask for it;
// anything else, or nothing, leaves animations on.
inline constexpr char kReducedMotionVariable[] = "ORVANE_REDUCED_MOTION";

// Whether the environment asks for reduced motion (see kReducedMotionVariable).
bool reducedMotionFromEnvironment();

} // namespace orvane
