#include "providers/links_providers.h"

namespace orvane {

const Provider<LinkOpener> linkOpenerProvider{[](Ref&) { return LinkOpener::desktop(); }};

} // namespace orvane
