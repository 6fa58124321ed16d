#pragma once

// How links leave the program; tests put a recording opener here.

#include "links/link_opener.h"
#include "platform/providers/provider_entries.h"

namespace orvane {

extern const Provider<LinkOpener> linkOpenerProvider;

} // namespace orvane
