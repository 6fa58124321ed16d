#include "providers/links_providers.h"

namespace orvane {

const Provider<LinkOpener> linkOpenerProvider{
    [](Ref&) -> LinkOpener { return openLinkExternally; }};

} // namespace orvane
