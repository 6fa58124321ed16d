/*
 * Holds a fixed table of plug-in names and register functions and walks it in order, giving each
 * function the registrar the engine returns for that name.
 */
#include "platform_plugins.h"

#include "app_services_core.h"
#include "orvane_plugin.h"

namespace orvane {

const std::array<PlatformPlugin, 6>& platformPlugins()
{
    // Built once on the first call; later calls return the same table, so the reference stays
    // valid.
    static const std::array<PlatformPlugin, 6> plugins{{
        {"ConnectivityPlugin", &OrvaneConnectivityPluginRegister},
        {"FileSelectorPlugin", &OrvaneFileSelectorPluginRegister},
        {"AppServicesCorePlugin", &OrvaneAppServicesCorePluginRegister},
        {"SecureStoragePlugin", &OrvaneSecureStoragePluginRegister},
        {"PrintingPlugin", &OrvanePrintingPluginRegister},
        {"UrlLauncherPlugin", &OrvaneUrlLauncherPluginRegister},
    }};
    return plugins;
}

void registerPlatformPlugins(OrvaneEngineRef engine)
{
    for (const PlatformPlugin& plugin : platformPlugins())
        plugin.registerWith(OrvaneEngineGetRegistrar(engine, plugin.registrationName));
}

} // namespace orvane
