#pragma once

// Where the party picker reads its pages from.

#include "parties/party_repository.h"
#include "platform/providers/provider_entries.h"

#include <QCoro/QCoroTask>

#include <QString>

#include <functional>
#include <optional>
#include <variant>

namespace orvane {

// One page of parties as the picker asks for it.
using PartyPageSource = std::function<QCoro::Task<PartyPage>(PartyListRequest)>;

// The party client's list; rebuilt with it.
extern const Provider<PartyPageSource> partyPageSourceProvider;

// The party the picker's quick add created, or the text its form shows: the server's message for
// a refusal, the picker's generic text for anything else.
using PartyQuickAddResult = std::variant<Party, QString>;
using PartyQuickAdd = std::function<QCoro::Task<PartyQuickAddResult>(QString name, PartyType type,
                                                                     std::optional<QString> phone)>;

QCoro::Task<PartyQuickAddResult> quickAddParty(std::shared_ptr<PartyRepository> parties,
                                               QString name, PartyType type,
                                               std::optional<QString> phone);

// The quick add on the party client; rebuilt with it.
extern const Provider<PartyQuickAdd> partyQuickAddProvider;

} // namespace orvane
