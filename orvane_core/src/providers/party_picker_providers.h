#pragma once

// Where the party picker reads its pages from.

#include "parties/party_repository.h"
#include "platform/providers/provider_entries.h"

#include <QCoro/QCoroTask>

#include <functional>

namespace orvane {

// One page of parties as the picker asks for it.
using PartyPageSource = std::function<QCoro::Task<PartyPage>(PartyListRequest)>;

// The party client's list; rebuilt with it.
extern const Provider<PartyPageSource> partyPageSourceProvider;

} // namespace orvane
