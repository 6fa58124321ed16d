#pragma once

#include "platform/network/network_module.h"

#include <QAbstractSocket>

namespace orvane::net {

// A client socket never listens; bound only happens on its way to connecting.
inline LinkState linkStateOf(QAbstractSocket::SocketState state)
{
    switch (state) {
    case QAbstractSocket::UnconnectedState:
        return LinkState::unconnected;
    case QAbstractSocket::HostLookupState:
    case QAbstractSocket::ConnectingState:
    case QAbstractSocket::BoundState:
    case QAbstractSocket::ListeningState:
        return LinkState::connecting;
    case QAbstractSocket::ConnectedState:
        return LinkState::connected;
    case QAbstractSocket::ClosingState:
        return LinkState::closing;
    }
    return LinkState::unconnected;
}

} // namespace orvane::net
