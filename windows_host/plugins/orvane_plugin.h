// The registration function every native plug-in of the host exports. Each plug-in answers on
// one named channel of the engine's messenger.
#pragma once

#include "orvane_engine.h"

#ifdef ORVANE_PLUGIN_BUILDING
#define ORVANE_PLUGIN_EXPORT __declspec(dllexport)
#else
#define ORVANE_PLUGIN_EXPORT __declspec(dllimport)
#endif

#ifdef __cplusplus
extern "C" {
#endif

ORVANE_PLUGIN_EXPORT void OrvaneConnectivityPluginRegister(OrvanePluginRegistrarRef registrar);
ORVANE_PLUGIN_EXPORT void OrvaneFileSelectorPluginRegister(OrvanePluginRegistrarRef registrar);
ORVANE_PLUGIN_EXPORT void OrvaneSecureStoragePluginRegister(OrvanePluginRegistrarRef registrar);
ORVANE_PLUGIN_EXPORT void OrvanePrintingPluginRegister(OrvanePluginRegistrarRef registrar);
ORVANE_PLUGIN_EXPORT void OrvaneUrlLauncherPluginRegister(OrvanePluginRegistrarRef registrar);

#ifdef __cplusplus
}
#endif
