#pragma once

// The parties area's client and a party's invoice history.

#include "platform/providers/provider_entries.h"

#include <QtGlobal>

#include <memory>

namespace orvane {

class PartyInvoicesController;
class PartyRepository;

// Kept alive; rebuilt whenever the general API client is.
extern const Provider<std::shared_ptr<PartyRepository>> partyRepositoryProvider;

// One per party id while its invoices tab is shown; showing the tab again starts from page 1.
extern const Family<qint64, NotifierProvider<PartyInvoicesController>>
    partyInvoicesControllerProvider;

} // namespace orvane
