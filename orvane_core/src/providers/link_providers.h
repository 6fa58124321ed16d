#pragma once

// How links leave the program; tests put a recording opener here.

#include "links/link_opener.h"
#include "platform/providers/providers.h"

namespace orvane {

inline const Provider<LinkOpener> linkOpenerProvider{
    [](Ref&) -> LinkOpener { return openLinkExternally; }};

} // namespace orvane
