/*
 * Supplies the desktop link opener and builds the portal share launcher on that same entry.
 */
#include "links/links_providers.h"

namespace orvane {

const Provider<LinkOpener> linkOpenerProvider{[](Ref&) { return LinkOpener::desktop(); }};

// Because the opener is watched here, replacing that entry also changes where the launcher sends
// its links.
const Provider<PortalShareLauncher> portalShareLauncherProvider{
    [](Ref& ref) { return PortalShareLauncher(ref.watch(linkOpenerProvider)); }};

} // namespace orvane
