#pragma once

// What the user asked of the interface beyond the theme.

#include "accessibility/reduced_motion.h"
#include "platform/providers/providers.h"

namespace orvane {

// True when size changes and reveals should happen at once instead of animating. Read once per
// run; tests override it.
inline const Provider<bool> reducedMotionProvider{
    [](Ref&) { return reducedMotionFromEnvironment(); }};

} // namespace orvane
