#pragma once

// One cheque as the server has it now, for the screens that show or edit a single cheque.

#include "platform/providers/providers.h"
#include "treasury/models/cheque.h"

#include <QCoro/QCoroTask>

namespace orvane {

// GET "/api/cheques/{id}" on the scope's cheque client. Throws TreasuryException.
QCoro::Task<Cheque> readCheque(ProviderContainer& container, qint64 id);

} // namespace orvane
