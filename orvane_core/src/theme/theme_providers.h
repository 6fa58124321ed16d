#pragma once

// The appearance the user chose.

#include "platform/providers/provider_entries.h"

namespace orvane {

class ThemeModeController;

extern const NotifierProvider<ThemeModeController> themeModeControllerProvider;

} // namespace orvane
