#pragma once

// What the user asked of the interface beyond the theme.

#include "platform/providers/provider_entries.h"

namespace orvane {

// True when size changes and reveals should happen at once instead of animating. Read once per
// run; tests override it.
extern const Provider<bool> reducedMotionProvider;

} // namespace orvane
