#pragma once

#include "api/hub_api_client.h"
#include "treasury/models/cheque.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QDate>
#include <QDateTime>

#include <memory>
#include <optional>
#include <vector>

namespace orvane {

// One page of the cheque list, in the server's order.
struct ChequePage
{
    std::vector<Cheque> data;
    bool hasMore = false;

    // The whole answer: `data` a list of cheques, `meta` with integer page numbers. A shape it
    // cannot read throws MalformedAnswer.
    static ChequePage fromAnswer(const Json& answer);

    friend bool operator==(const ChequePage&, const ChequePage&) = default;
};

// What listCheques asks for; each filter only when set.
struct ChequeListRequest
{
    std::optional<ChequeDirection> direction;
    std::optional<ChequeStatus> status;
    std::optional<qint64> partyId;
    // Sent as their local calendar dates.
    std::optional<QDateTime> dueBefore;
    std::optional<QDateTime> dueAfter;
    // Sent untrimmed; an empty text is left out.
    std::optional<QString> q;
    int page = 1;
};

// A part of a new cheque's amount that pays one invoice.
struct ChequeAllocation
{
    qint64 amount = 0;
    qint64 invoiceId = 0;

    friend bool operator==(const ChequeAllocation&, const ChequeAllocation&) = default;
};

// The photo of a cheque, sent under its own file name.
struct ChequePhoto
{
    QString fileName;
    QByteArray bytes;

    friend bool operator==(const ChequePhoto&, const ChequePhoto&) = default;
};

struct NewCheque
{
    // The ledger account the cheque settles (the customer's receivable, the supplier's payable).
    qint64 accountId = 0;
    qint64 amount = 0;
    QString bankName;
    QString chequeNumber;
    ChequeDirection direction = ChequeDirection::receivable;
    QDate dueDate;
    // Made when the form opened; every attempt sends the same one.
    QString idempotencyKey;
    // In the order the user allocated them.
    std::vector<ChequeAllocation> allocations;
    qint64 partyId = 0;
    std::optional<ChequePhoto> photo;
    std::optional<QString> sayadId;
};

struct ChequeDetails
{
    QString bankName;
    QString chequeNumber;
    QDate dueDate;
    // Sent as null when absent.
    std::optional<QString> sayadId;
};

// The business's cheques and their status actions. Holds nothing but the client. A failed
// request throws TreasuryException with the body's `message` (field errors are not looked at),
// else the client's fallback text; an answer of the wrong shape throws MalformedAnswer unchanged.
class ChequeRepository
{
public:
    explicit ChequeRepository(std::shared_ptr<HubApiClient> client);

    QCoro::Task<ChequePage> listCheques(ChequeListRequest request = {});
    QCoro::Task<Cheque> getCheque(qint64 id);
    // JSON without a photo, multipart with one (which the client never repeats by itself).
    QCoro::Task<Cheque> createCheque(NewCheque cheque);
    QCoro::Task<Cheque> updateCheque(qint64 id, ChequeDetails details);
    // A repeat of one attach carries the same key; without one each request gets a fresh key.
    QCoro::Task<Cheque> attachToInvoice(qint64 chequeId, qint64 amount, qint64 invoiceId,
                                        std::optional<QString> idempotencyKey = std::nullopt);

    QCoro::Task<Cheque> depositCheque(qint64 id);
    // The money lands in that treasury account.
    QCoro::Task<Cheque> clearCheque(qint64 id, QDate date, qint64 treasuryAccountId);
    QCoro::Task<Cheque> bounceCheque(qint64 id, QDate date);
    // A received cheque spent onwards, against that ledger account.
    QCoro::Task<Cheque> transferCheque(qint64 id, qint64 ledgerAccountId, QDate date);
    QCoro::Task<Cheque> cancelCheque(qint64 id);

private:
    QCoro::Task<Cheque> postAction(qint64 id, const char* action, std::optional<Json> body = {});
    QCoro::Task<Cheque> send(HttpRequest request);

    std::shared_ptr<HubApiClient> m_client;
};

} // namespace orvane
