#pragma once

#include "api/hub_api_client.h"
#include "parties/models/party.h"
#include "parties/models/party_draft.h"
#include "parties/models/party_filters.h"
#include "parties/models/party_insights.h"
#include "parties/models/party_statement.h"
#include "parties/party_validation_exception.h"

#include <QCoro/QCoroTask>
#include <QDate>

#include <memory>
#include <optional>
#include <vector>

namespace orvane {

// One page of the party list.
struct PartyPage
{
    // In the server's order.
    std::vector<Party> data;
    bool hasMore = false;

    friend bool operator==(const PartyPage&, const PartyPage&) = default;
};

// What listParties asks for.
struct PartyListRequest
{
    PartyFilters filters;
    int page = 1;
    // Replaces the filters' search text, sent unchanged (not trimmed), even when empty.
    std::optional<QString> q;
    bool recent = false;
};

// The business's customers and suppliers under "/api/parties" on the general API. Holds nothing
// but the client. Every HTTP failure becomes an InvoicingException with the error body's
// `message` or the client's fallback text; a 422 with an `errors` object becomes a
// PartyValidationException. An answer of the wrong shape, or with an unreadable date, throws
// MalformedAnswer unchanged, except in getInsights.
class PartyRepository
{
public:
    explicit PartyRepository(std::shared_ptr<HubApiClient> client);

    QCoro::Task<PartyPage> listParties(PartyListRequest request = {});
    // The single key `q`, the text unchanged.
    QCoro::Task<std::vector<Party>> searchParties(QString query);
    QCoro::Task<Party> getParty(qint64 id);
    // The pickers' quick add: `type`, `name` and `phone` only when given.
    QCoro::Task<Party> createParty(QString name, PartyType type,
                                   std::optional<QString> phone = std::nullopt);
    // POST without an id, PUT to the party with one; all nine draft keys, nulls included.
    QCoro::Task<PartySaveResult> saveParty(PartyDraft draft, std::optional<qint64> id = {});
    QCoro::Task<Party> setPartyActive(qint64 id, bool active);
    // The answer's body is not read.
    QCoro::Task<> deleteParty(qint64 id);
    // An answer that cannot be read as insights gives an InvoicingException with the generic
    // text; an unreadable date in it still throws MalformedAnswer (its unreadable-text fault).
    QCoro::Task<PartyInsights> getInsights(qint64 partyId, PartyInsightsPeriod period);
    QCoro::Task<PartyStatementPage> getStatement(qint64 partyId,
                                                 std::optional<QDate> from = std::nullopt,
                                                 std::optional<QDate> to = std::nullopt,
                                                 int page = 1);

private:
    // Sends and maps a failure to the area's exception.
    QCoro::Task<HttpResponse> send(HttpRequest request);

    std::shared_ptr<HubApiClient> m_client;
};

} // namespace orvane
