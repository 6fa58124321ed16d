// The native plug-ins the application reaches over named channels, in the order they are
// registered with the engine.
#pragma once

#include "orvane_engine.h"

#include <array>

namespace orvane {

struct PlatformPlugin
{
    const char* registrationName;
    void (*registerWith)(OrvanePluginRegistrarRef registrar);
};

const std::array<PlatformPlugin, 6>& platformPlugins();

void registerPlatformPlugins(OrvaneEngineRef engine);

} // namespace orvane
