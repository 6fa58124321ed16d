#pragma once

// How links leave the program; tests put a recording opener here.

#include "links/link_opener.h"
#include "links/portal_share_launcher.h"
#include "platform/providers/provider_entries.h"

namespace orvane {

extern const Provider<LinkOpener> linkOpenerProvider;
// Share targets for customer links, opening through `linkOpenerProvider`.
extern const Provider<PortalShareLauncher> portalShareLauncherProvider;

} // namespace orvane
