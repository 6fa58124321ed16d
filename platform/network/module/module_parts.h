#pragma once

// The parts of the network module, each in a file of its own; network_module_entry.cpp hands
// them out.

#include "platform/network/network_module.h"

namespace orvane::net {

std::unique_ptr<HttpWire> makeQtHttpWire();
std::unique_ptr<PageWire> makeQtPageWire();
void lookUpHostWithQt(const QString& host, QObject* context,
                      std::function<void(QStringList addresses)> done);
std::unique_ptr<WebSocketLink> makeQtWebSocket();
std::unique_ptr<TcpLink> makeQtTcpLink();

} // namespace orvane::net
