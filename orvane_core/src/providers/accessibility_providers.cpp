/*
 * Wraps the environment's reduced-motion answer in a provider, so a scope can override it.
 */
#include "accessibility/accessibility_providers.h"

#include "accessibility/reduced_motion.h"

namespace orvane {

const Provider<bool> reducedMotionProvider{[](Ref&) { return reducedMotionFromEnvironment(); }};

} // namespace orvane
