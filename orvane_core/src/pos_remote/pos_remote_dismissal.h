#pragma once

// Putting a card payment left unresolved off the list: the user either recorded it by hand or
// says the card was not charged.

#include "platform/providers/providers.h"

#include <QCoro/QCoroTask>
#include <QString>

namespace orvane {

// Sends the dismissal of request `id` with `resolution` ("recorded_manually" or "not_charged"),
// then reads the unresolved list again whatever the answer: a failure is not reported, the list
// tells what is still open. Never throws; the container must outlive it.
QCoro::Task<> dismissPosRemoteRequest(ProviderContainer& container, QString id, QString resolution);

} // namespace orvane
