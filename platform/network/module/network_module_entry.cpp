// The network module: Qt Network and Qt WebSockets. Its entry is all the program sees of it.

#include "platform/network/module/module_parts.h"

extern "C" __attribute__((visibility("default"))) const orvane::net::NetworkModule*
orvane_network_module()
{
    static constexpr orvane::net::NetworkModule module{
        &orvane::net::makeQtHttpWire, &orvane::net::makeQtPageWire, &orvane::net::lookUpHostWithQt,
        &orvane::net::makeQtWebSocket, &orvane::net::makeQtTcpLink};
    return &module;
}
