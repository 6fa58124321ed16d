/*
 * Turns each portal operation into one HTTP request and parses the answers that carry data into
 * the models. Requests go through sendApi or sendApiIgnoringAnswer with the one shared client and
 * portalFailure as the mapper of failures; json_read then unwraps the answer for the model's
 * fromJson. Party paths are built from a number, account paths from a text id that must first
 * prove to be a single path segment. The coroutines keep nothing between calls.
 */
#include "portal/portal_repository.h"

#include "api/answer_data.h"
#include "api/api_request.h"
#include "api/connection_status.h"
#include "api/path_segment.h"

#include <QUrl>

namespace orvane {
namespace {

// Party 42 gives "/api/parties/42/portal", and with "invite" as rest
// "/api/parties/42/portal/invite". The rest is appended without encoding, so pass a literal and
// not user text.
QString partyPortalPath(qint64 partyId, const char* rest = nullptr)
{
    QString path = QStringLiteral("/api/parties/") +
                   QString::fromLatin1(QUrl::toPercentEncoding(QString::number(partyId))) +
                   QStringLiteral("/portal");
    if (rest)
        path += u'/' + QLatin1String(rest);
    return path;
}

// The account id goes into the path as one segment, whatever it holds.
QString portalAccountPath(const QString& id, const char* rest = nullptr)
{
    const std::optional<QString> segment = pathSegment(id);
    // An id that cannot stand as one segment throws while the request is still being built:
    // nothing is sent, and the awaiting caller gets the same exception type as for a failed
    // request.
    if (!segment)
        throw PortalException(genericFallbackText());
    QString path = QStringLiteral("/api/portal/accounts/") + *segment;
    if (rest)
        path += u'/' + QLatin1String(rest);
    return path;
}

// Shared by getPortal, invite and enable: all three are answered with the whole portal, so a
// change needs no second read.
PartyPortal partyPortalOf(const HttpResponse& response)
{
    return PartyPortal::fromJson(json_read::answerData(response.data, "party portal answer"));
}

} // namespace

PortalRepository::PortalRepository(std::shared_ptr<HubApiClient> client)
    : m_client(std::move(client))
{
}

QCoro::Task<std::vector<PortalAccountSummary>> PortalRepository::listAccounts() const
{
    const HttpResponse response = co_await sendApi(
        m_client, apiRequest("GET", QStringLiteral("/api/portal/accounts")), &portalFailure);
    co_return json_read::answerList<PortalAccountSummary>(response.data, "portal accounts answer");
}

QCoro::Task<PartyPortal> PortalRepository::getPortal(qint64 partyId) const
{
    const HttpResponse response =
        co_await sendApi(m_client, apiRequest("GET", partyPortalPath(partyId)), &portalFailure);
    co_return partyPortalOf(response);
}

QCoro::Task<PartyPortal> PortalRepository::invite(qint64 partyId, QString shopName) const
{
    const HttpResponse response =
        co_await sendApi(m_client,
                         apiRequest("POST", partyPortalPath(partyId, "invite"), {},
                                    Json{{"shop_name", shopName.toStdString()}}),
                         &portalFailure);
    co_return partyPortalOf(response);
}

QCoro::Task<PartyPortal> PortalRepository::enable(qint64 partyId, QString shopName) const
{
    // Same path as getPortal and revoke; the verb alone separates making the link from reading or
    // removing it.
    const HttpResponse response =
        co_await sendApi(m_client,
                         apiRequest("POST", partyPortalPath(partyId), {},
                                    Json{{"shop_name", shopName.toStdString()}}),
                         &portalFailure);
    co_return partyPortalOf(response);
}

QCoro::Task<> PortalRepository::revoke(qint64 partyId) const
{
    // No portal comes back from here; a caller that needs the state after the revoke has to call
    // getPortal.
    co_await sendApiIgnoringAnswer(m_client, apiRequest("DELETE", partyPortalPath(partyId)),
                                   &portalFailure);
}

QCoro::Task<BulkInviteSummary> PortalRepository::bulkInvite(std::vector<qint64> partyIds,
                                                            bool dryRun, QString shopName) const
{
    // Made an array explicitly so that an empty partyIds goes out as [] and not as null, which a
    // default Json would be.
    Json ids = Json::array();
    for (const qint64 id : partyIds)
        ids.push_back(id);
    const HttpResponse response =
        co_await sendApi(m_client,
                         apiRequest("POST", QStringLiteral("/api/party-portal/invitations"), {},
                                    Json{{"party_ids", std::move(ids)},
                                         {"shop_name", shopName.toStdString()},
                                         {"dry_run", dryRun}}),
                         &portalFailure);
    co_return BulkInviteSummary::fromJson(
        json_read::answerData(response.data, "bulk invitation answer"));
}

QCoro::Task<PortalAccountDetail> PortalRepository::getAccount(QString id,
                                                              std::optional<int> days) const
{
    // Without days the parameter is left out rather than sent as 0, since a periodDays of 0 stands
    // for all time; 30 is sent as days=30.
    QueryParameters query;
    if (days)
        query.push_back({QStringLiteral("days"), QString::number(*days)});
    const HttpResponse response = co_await sendApi(
        m_client, apiRequest("GET", portalAccountPath(id), std::move(query)), &portalFailure);
    co_return PortalAccountDetail::fromJson(
        json_read::answerData(response.data, "portal account answer"));
}

QCoro::Task<> PortalRepository::confirm(QString id, QString status,
                                        std::optional<QString> note) const
{
    Json body{{"status", status.toStdString()}};
    // An absent note leaves the key out of the body; a note that is present but empty is still
    // sent as "".
    if (note)
        body["note"] = note->toStdString();
    co_await sendApiIgnoringAnswer(
        m_client, apiRequest("POST", portalAccountPath(id, "confirm"), {}, std::move(body)),
        &portalFailure);
}

} // namespace orvane
