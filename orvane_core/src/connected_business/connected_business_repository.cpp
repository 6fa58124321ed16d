/*
 * Turns each connection or received-invoice call into one HTTP request and its answer into a
 * model. The path is built first, from a number or through connectedPath for text ids, then
 * sendApi runs with connectedBusinessFailure as the failure mapper, and the payload is parsed
 * last. Calls whose answer carries nothing of use go through sendApiIgnoringAnswer instead.
 * Nothing is remembered between calls, so a caller that changes a connection has to read it again
 * to see the new state.
 */
#include "connected_business/connected_business_repository.h"

#include "api/answer_data.h"
#include "api/api_request.h"
#include "api/connection_status.h"
#include "api/path_segment.h"

#include <QUrl>

namespace orvane {

namespace {

// Ids go into the path as one segment, whatever they hold; one that can only be a step of the
// path ("", ".", "..") is refused before anything is sent.
QString connectedPath(const char* base, const QString& id, const char* rest = nullptr)
{
    const std::optional<QString> segment = pathSegment(id);
    // Every caller is a coroutine, so this reaches whoever awaits the task, as the same exception
    // type a refused request gives; screens need no separate case for a bad id.
    if (!segment)
        throw ConnectedBusinessException(genericFallbackText());
    // With the incoming base, id "42" and rest "accept" this gives
    // "/api/connections/incoming/42/accept". Without rest the path stops at the id and names the
    // item itself, as GET and DELETE need.
    QString path = QLatin1String(base) + u'/' + *segment;
    if (rest)
        path += u'/' + QLatin1String(rest);
    return path;
}

// Bases for connectedPath, which adds the slash itself, so neither may end in one.
constexpr const char* kIncomingConnectionsPath = "/api/connections/incoming";
constexpr const char* kReceivedInvoicesPath = "/api/received-invoices";

} // namespace

ConnectedBusinessRepository::ConnectedBusinessRepository(std::shared_ptr<HubApiClient> client)
    : m_client(std::move(client))
{
}

QCoro::Task<std::vector<IncomingConnection>> ConnectedBusinessRepository::listIncoming() const
{
    const HttpResponse response =
        co_await sendApi(m_client, apiRequest("GET", QStringLiteral("/api/connections/incoming")),
                         &connectedBusinessFailure);
    // The answer must hold a list; each element goes through IncomingConnection::fromJson, so one
    // malformed element fails the whole call instead of being skipped.
    co_return json_read::answerList<IncomingConnection>(response.data,
                                                        "incoming connections answer");
}

QCoro::Task<ReceivedInvoiceList> ConnectedBusinessRepository::listReceived() const
{
    // The filter keeps imported and dismissed invoices out of the list. The whole answer is passed
    // on, not just its data, because the pending count sits beside the list under meta.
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
    // Party 7 gives "/api/parties/7/connection". Reading, offering and ending share this path and
    // differ only in the HTTP method. A number cannot hold a slash or a dot, so it needs no
    // pathSegment check.
    return QStringLiteral("/api/parties/") + QString::number(partyId) +
           QStringLiteral("/connection");
}

PartyConnection partyConnectionOf(const HttpResponse& response)
{
    // An offer is answered with the connection in the same shape as a read, so both are parsed
    // here and fail alike.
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
    // Success yields no new state, so the caller has to fetch the connection again to learn its
    // status.
    co_await sendApiIgnoringAnswer(m_client, apiRequest("DELETE", partyConnectionPath(partyId)),
                                   &connectedBusinessFailure);
}

QCoro::Task<IncomingConnection>
ConnectedBusinessRepository::accept(QString id, std::optional<qint64> partyId) const
{
    // Without a party the body is still an object: the server then makes a new supplier.
    Json body = Json::object();
    // The key is left out, not sent as null, when no supplier was picked.
    if (partyId)
        body["party_id"] = *partyId;
    const HttpResponse response =
        co_await sendApi(m_client,
                         apiRequest("POST", connectedPath(kIncomingConnectionsPath, id, "accept"),
                                    {}, std::move(body)),
                         &connectedBusinessFailure);
    // The accepted connection comes back in the shape of a list entry, so the caller gets its new
    // status without listing again.
    co_return IncomingConnection::fromJson(
        json_read::answerData(response.data, "accepted connection answer"));
}

QCoro::Task<> ConnectedBusinessRepository::decline(QString id) const
{
    co_await sendApiIgnoringAnswer(
        m_client, apiRequest("POST", connectedPath(kIncomingConnectionsPath, id, "decline")),
        &connectedBusinessFailure);
}

QCoro::Task<> ConnectedBusinessRepository::endIncoming(QString id) const
{
    // DELETE on the connection itself ends it, while decline posts to a step below it; the two are
    // not interchangeable.
    co_await sendApiIgnoringAnswer(
        m_client, apiRequest("DELETE", connectedPath(kIncomingConnectionsPath, id)),
        &connectedBusinessFailure);
}

QCoro::Task<ReceivedInvoice> ConnectedBusinessRepository::getReceived(QString id) const
{
    const HttpResponse response =
        co_await sendApi(m_client, apiRequest("GET", connectedPath(kReceivedInvoicesPath, id)),
                         &connectedBusinessFailure);
    co_return ReceivedInvoice::fromJson(
        json_read::answerData(response.data, "received invoice answer"));
}

QCoro::Task<qint64>
ConnectedBusinessRepository::import(QString id, std::vector<std::pair<qint64, qint64>> lines) const
{
    // Starting from an explicit array keeps "lines" a list even when no pairs are given. The pairs
    // {0, 15} and {2, 40} become [{"index":0,"product_id":15},{"index":2,"product_id":40}]. The
    // index is the line's own key, so gaps are fine.
    Json items = Json::array();
    for (const auto& [index, productId] : lines)
        items.push_back(Json{{"index", index}, {"product_id", productId}});
    const HttpResponse response =
        co_await sendApi(m_client,
                         apiRequest("POST", connectedPath(kReceivedInvoicesPath, id, "import"), {},
                                    Json{{"lines", std::move(items)}}),
                         &connectedBusinessFailure);
    // The response stays a named local because data may refer into it until the id is read.
    const Json& data = json_read::answerData(response.data, "received invoice import answer");
    co_return json_read::requiredInteger(data, "received invoice import answer", "id",
                                         json_read::Integer::truncated);
}

QCoro::Task<> ConnectedBusinessRepository::dismiss(QString id) const
{
    co_await sendApiIgnoringAnswer(
        m_client, apiRequest("POST", connectedPath(kReceivedInvoicesPath, id, "dismiss")),
        &connectedBusinessFailure);
}

} // namespace orvane
