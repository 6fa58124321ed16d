/*
 * Defines the one provider object through which the theme mode controller is reached.
 */
#include "theme/theme_providers.h"

#include "theme/theme_mode_controller.h"

namespace orvane {

const NotifierProvider<ThemeModeController> themeModeControllerProvider;

} // namespace orvane
