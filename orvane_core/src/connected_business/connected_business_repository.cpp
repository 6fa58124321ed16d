#include "connected_business/connected_business_repository.h"

#include "api/answer_data.h"
#include "api/api_request.h"

namespace orvane {

ConnectedBusinessRepository::ConnectedBusinessRepository(std::shared_ptr<HubApiClient> client)
    : m_client(std::move(client))
{
}

QCoro::Task<std::vector<IncomingConnection>> ConnectedBusinessRepository::listIncoming() const
{
    const HttpResponse response =
        co_await sendApi(m_client, apiRequest("GET", QStringLiteral("/api/connections/incoming")),
                         &connectedBusinessFailure);
    const Json& data = json_read::answerData(response.data, "incoming connections answer",
                                             {.shape = json_read::AnswerDataRules::Shape::list});
    std::vector<IncomingConnection> connections;
    connections.reserve(data.size());
    for (const Json& item : data)
        connections.push_back(IncomingConnection::fromJson(item));
    co_return connections;
}

QCoro::Task<ReceivedInvoiceList> ConnectedBusinessRepository::listReceived() const
{
    const HttpResponse response =
        co_await sendApi(m_client,
                         apiRequest("GET", QStringLiteral("/api/received-invoices"),
                                    {{QStringLiteral("status"), QStringLiteral("pending")}}),
                         &connectedBusinessFailure);
    co_return ReceivedInvoiceList::fromAnswer(response.data);
}

namespace {

QString partyConnectionPath(qint64 partyId)
{
    return QStringLiteral("/api/parties/") + QString::number(partyId) +
           QStringLiteral("/connection");
}

PartyConnection partyConnectionOf(const HttpResponse& response)
{
    return PartyConnection::fromJson(
        json_read::answerData(response.data, "party connection answer"));
}

} // namespace

QCoro::Task<PartyConnection> ConnectedBusinessRepository::getConnection(qint64 partyId) const
{
    const HttpResponse response = co_await sendApi(
        m_client, apiRequest("GET", partyConnectionPath(partyId)), &connectedBusinessFailure);
    co_return partyConnectionOf(response);
}

QCoro::Task<PartyConnection> ConnectedBusinessRepository::offer(qint64 partyId) const
{
    const HttpResponse response = co_await sendApi(
        m_client, apiRequest("POST", partyConnectionPath(partyId)), &connectedBusinessFailure);
    co_return partyConnectionOf(response);
}

QCoro::Task<> ConnectedBusinessRepository::end(qint64 partyId) const
{
    co_await sendApiIgnoringAnswer(m_client, apiRequest("DELETE", partyConnectionPath(partyId)),
                                   &connectedBusinessFailure);
}

} // namespace orvane
