/*
 * Carries the remote card payment calls to the server and back. Each coroutine builds a request
 * and sends it through the shared client with posFailure as the translator of HTTP failures; where
 * the answer matters, its shape is checked before models are made from it. Request and terminal
 * records come from the answer's data part, while realtime settings, the device secret, the poll
 * interval and the channel signature sit beside it at the top level. Nothing but the client
 * pointer is kept between calls.
 */
#include "pos_remote/pos_remote_repository.h"

#include "api/answer_data.h"
#include "api/api_request.h"
#include "api/connection_status.h"
#include "api/error_body.h"
#include "api/idempotency.h"
#include "api/json_read.h"

#include <QUrl>

#include <limits>

namespace orvane {

namespace {

const QString kTerminalsPath = QStringLiteral("/api/pos-terminals");
const QString kRequestsPath = QStringLiteral("/api/pos-payment-requests");
constexpr const char* kPosAnswer = "card payment answer";

// Builds the exception and returns it instead of throwing, because it is passed as a function to
// the send helpers.
PosRemoteException posFailure(const HttpFailure& failure)
{
    return PosRemoteException(
        readErrorBody(failure).fieldOrMessage().value_or(apiFallbackMessage(failure)));
}

// Request and terminal ids are the server's texts: each goes in as one encoded segment.
QString posIdPath(const QString& prefix, const QString& id, const QString& rest = {})
{
    // An id "a/b" with rest "/cancel" ends in "/a%2Fb/cancel": the id's slash is encoded and
    // cannot split the path, while rest is added as it stands. The encoded bytes are plain ASCII,
    // so fromLatin1 loses nothing.
    return prefix + u'/' + QString::fromLatin1(QUrl::toPercentEncoding(id)) + rest;
}

const Json& posAnswerObject(const HttpResponse& response)
{
    json_read::requireObject(response.data, kPosAnswer);
    // The reference points into the response, so callers keep the response in a named local for as
    // long as they read from it.
    return response.data;
}

const Json& posAnswerData(const HttpResponse& response)
{
    return json_read::answerData(response.data, kPosAnswer);
}

std::optional<PosRealtimeConfig> realtimeOf(const Json& answer)
{
    const Json* realtime = json_read::present(answer, "realtime");
    return realtime ? PosRealtimeConfig::fromJson(*realtime) : std::nullopt;
}

std::vector<PosPaymentRequest> requestsOf(const Json& list)
{
    return json_read::listOf<PosPaymentRequest>(list, kPosAnswer, "data");
}

} // namespace

PosRemoteRepository::PosRemoteRepository(std::shared_ptr<HubApiClient> client)
    : m_client(std::move(client))
{
}

QCoro::Task<PosTerminalList> PosRemoteRepository::listTerminals()
{
    const HttpResponse response =
        co_await sendApi(m_client, apiRequest("GET", kTerminalsPath), &posFailure);
    PosTerminalList list;
    list.terminals = json_read::answerList<PosTerminal>(response.data, kPosAnswer);
    list.realtime = realtimeOf(response.data);
    co_return list;
}

QCoro::Task<PosPairing> PosRemoteRepository::pair(QString name, qint64 treasuryAccountId)
{
    Json body = Json::object();
    body["name"] = name.toStdString();
    body["treasury_account_id"] = treasuryAccountId;
    const HttpResponse response = co_await sendApi(
        m_client, apiRequest("POST", kTerminalsPath, {}, std::move(body)), &posFailure);
    const Json& answer = posAnswerObject(response);
    PosPairing pairing;
    pairing.terminal = PosTerminal::fromJson(posAnswerData(response));
    pairing.deviceSecret = json_read::requiredText(answer, kPosAnswer, "device_secret");
    const auto poll = json_read::optionalInteger(answer, kPosAnswer, "safety_poll_seconds");
    // Checked before the cast to int: with a 32-bit int, 2147483648 is refused instead of changing
    // value, while 0 and 2147483647 pass.
    if (poll && (*poll < 0 || *poll > std::numeric_limits<int>::max()))
        json_read::fail(kPosAnswer, "safety_poll_seconds", "is out of range");
    // An absent interval gives 15, the same as the field's own default; a sent 0 stays 0.
    pairing.safetyPollSeconds = poll ? int(*poll) : 15;
    pairing.realtime = realtimeOf(answer);
    co_return pairing;
}

QCoro::Task<> PosRemoteRepository::unpair(QString terminalId)
{
    co_await sendApiIgnoringAnswer(
        m_client, apiRequest("DELETE", posIdPath(kTerminalsPath, terminalId)), &posFailure);
}

QCoro::Task<PosPaymentRequest> PosRemoteRepository::createRequest(qint64 invoiceId,
                                                                  std::optional<QString> terminalId,
                                                                  bool claim,
                                                                  QString idempotencyKey)
{
    Json body = Json::object();
    body["invoice_id"] = invoiceId;
    if (terminalId)
        body["terminal_id"] = terminalId->toStdString();
    if (claim)
        body["claim"] = true;
    HttpRequest request = apiRequest("POST", kRequestsPath, {}, std::move(body));
    // The key is the caller's, so repeating a call after a lost answer can carry the same key; one
    // made here would differ at each attempt.
    request.headers.set(kIdempotencyKeyHeader, idempotencyKey);
    const HttpResponse response = co_await sendApi(m_client, std::move(request), &posFailure);
    co_return PosPaymentRequest::fromJson(posAnswerData(response));
}

QCoro::Task<PosPaymentRequest> PosRemoteRepository::getRequest(QString id)
{
    const HttpResponse response =
        co_await sendApi(m_client, apiRequest("GET", posIdPath(kRequestsPath, id)), &posFailure);
    co_return PosPaymentRequest::fromJson(posAnswerData(response));
}

QCoro::Task<PosPaymentRequest> PosRemoteRepository::cancel(QString id)
{
    const HttpResponse response = co_await sendApi(
        m_client, apiRequest("POST", posIdPath(kRequestsPath, id, QStringLiteral("/cancel"))),
        &posFailure);
    // The server's record decides: if the answer's status is "paid", the caller gets a paid
    // request back from cancel.
    co_return PosPaymentRequest::fromJson(posAnswerData(response));
}

QCoro::Task<std::vector<PosPaymentRequest>> PosRemoteRepository::listUnresolved()
{
    const HttpResponse response = co_await sendApi(
        m_client, apiRequest("GET", kRequestsPath + QStringLiteral("/unresolved")), &posFailure);
    co_return requestsOf(posAnswerData(response));
}

QCoro::Task<> PosRemoteRepository::dismiss(QString id, QString resolution)
{
    Json body = Json::object();
    // Sent as given, so the caller must choose one of the two texts the header names.
    body["resolution"] = resolution.toStdString();
    co_await sendApiIgnoringAnswer(
        m_client,
        apiRequest("POST", posIdPath(kRequestsPath, id, QStringLiteral("/dismiss")), {},
                   std::move(body)),
        &posFailure);
}

QCoro::Task<QString> PosRemoteRepository::realtimeAuth(QString socketId, QString channelName)
{
    Json body = Json::object();
    body["socket_id"] = socketId.toStdString();
    body["channel_name"] = channelName.toStdString();
    const HttpResponse response = co_await sendApi(
        m_client,
        apiRequest("POST", kRequestsPath + QStringLiteral("/realtime-auth"), {}, std::move(body)),
        &posFailure);
    co_return json_read::requiredText(posAnswerObject(response), kPosAnswer, "auth");
}

QString PosRemoteRepository::baseUrl() const
{
    // pairThisTerminal hands this address to the bridge. The client given to the constructor must
    // not be null.
    return m_client->baseUrl();
}

} // namespace orvane
