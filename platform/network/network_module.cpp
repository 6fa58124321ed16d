#include "platform/network/network_module.h"

#include "platform/modules/image_modules.h"

#include <QLoggingCategory>

// Defined where the module is linked in; in the application image it stays null and the module
// is loaded instead. Hidden, so the image's link settles it and its symbol table never names it.
extern "C" __attribute__((weak, visibility("hidden"))) const orvane::net::NetworkModule*
orvane_network_module();

namespace orvane::net {
namespace {

Q_LOGGING_CATEGORY(lcNetwork, "orvane.network")

} // namespace

const NetworkModule* networkModule()
{
    static const NetworkModule* const module =
        imageModule(orvane_network_module, "libapp_network.so", "orvane_network_module",
                    lcNetwork(), "nothing can reach the network:");
    return module;
}

} // namespace orvane::net
