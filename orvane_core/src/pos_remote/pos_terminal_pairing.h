#pragma once

// Pairing this device with the business as one of its card terminals, and undoing it.

#include "platform/providers/providers.h"

#include <QCoro/QCoroTask>
#include <QString>

namespace orvane {

// Pairs on the server, hands the bridge its configuration (the device secret goes only there),
// then stores the terminal id, the settlement account and terminal mode. A refusal or an
// unreachable server throws PosRemoteException with the server's text and leaves nothing. When
// a step after the server's pairing fails, the pairing is undone on the server and locally
// (as far as it goes) and PosRemoteException says which step failed. The container must
// outlive it.
QCoro::Task<> pairThisTerminal(ProviderContainer& container, QString name,
                               qint64 treasuryAccountId);

// Unpairs on the server first (a failure there passes on and keeps the local pairing), then
// clears the bridge, forgets the terminal id and switches terminal mode off.
QCoro::Task<> unpairThisTerminal(ProviderContainer& container);

} // namespace orvane
