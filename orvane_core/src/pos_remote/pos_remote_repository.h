#pragma once

#include "api/hub_api_client.h"
#include "pos_remote/pos_remote_models.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>
#include <vector>

namespace orvane {

// Remote card payments over the general API: paired terminals and payment requests. The client
// records nothing itself; the server and the terminal record the receipt. A refusal or a
// transport failure throws PosRemoteException (the first field error, else the body's `message`,
// else the fallback text); an answer of the wrong shape throws MalformedAnswer unchanged.
class PosRemoteRepository
{
public:
    explicit PosRemoteRepository(std::shared_ptr<HubApiClient> client);

    QCoro::Task<PosTerminalList> listTerminals();
    QCoro::Task<PosPairing> pair(QString name, qint64 treasuryAccountId);
    QCoro::Task<> unpair(QString terminalId);
    // Always carries the caller's key; "terminal_id" only when given, "claim" only when true.
    QCoro::Task<PosPaymentRequest> createRequest(qint64 invoiceId,
                                                 std::optional<QString> terminalId, bool claim,
                                                 QString idempotencyKey);
    QCoro::Task<PosPaymentRequest> getRequest(QString id);
    QCoro::Task<PosPaymentRequest> cancel(QString id);
    QCoro::Task<std::vector<PosPaymentRequest>> listUnresolved();
    // "recorded_manually" or "not_charged".
    QCoro::Task<> dismiss(QString id, QString resolution);
    // The signature of a payment request's channel, from the answer's top-level "auth".
    QCoro::Task<QString> realtimeAuth(QString socketId, QString channelName);

    QString baseUrl() const;

private:
    std::shared_ptr<HubApiClient> m_client;
};

} // namespace orvane
