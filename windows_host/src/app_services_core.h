// The app-services core plug-in, linked into the program itself: push messaging and the other
// app services are built on it. Both functions are exported so that plug-ins loaded later can
// find the core in the program.
#pragma once

#include "orvane_engine.h"

extern "C" {
__declspec(dllexport) void OrvaneAppServicesCorePluginRegister(OrvanePluginRegistrarRef registrar);
// Registers a plug-in built on the core with the core's registrar.
__declspec(dllexport) void OrvaneAppServicesCoreRegisterPlugin(OrvanePluginRegistrarRef registrar,
                                                               const char* channel);
}
