#pragma once

// What the customer's account pages change: an answer on an account's balance, and a business of
// the user's own. Both reach the server through the scope's clients.

#include "platform/providers/providers.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

namespace orvane {

struct PortalAccountKey;

// Sends "confirmed" or "disputed" (with the note) for the account, then reads the account under
// `key` and the account list again. Throws PortalException when the portal refuses.
QCoro::Task<> answerPortalAccount(ProviderContainer& container, PortalAccountKey key,
                                  QString status, std::optional<QString> note);

// Creates a business named `name` (an answer that the user already has one is taken as done),
// then lists the user's businesses again, which activates one. Throws TenantException for any
// other refusal of the server.
QCoro::Task<> startOwnBusiness(ProviderContainer& container, QString name);

} // namespace orvane
