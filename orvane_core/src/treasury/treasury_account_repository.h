#pragma once

#include "api/hub_api_client.h"
#include "treasury/models/treasury_account.h"
#include "treasury/models/treasury_values.h"

#include <QCoro/QCoroTask>
#include <QDateTime>

#include <memory>
#include <optional>
#include <vector>

namespace orvane {

struct TreasuryAccountDraft
{
    TreasuryAccountType type = TreasuryAccountType::cash;
    QString name;
    // The ledger account it is tied to; the server picks one when none is given.
    std::optional<qint64> accountId;
    std::optional<QString> bankName;
    std::optional<QString> accountNumber;
    std::optional<QString> iban;
    std::optional<qint64> openingBalance;
};

struct TreasuryAccountChange
{
    QString name;
    bool isActive = true;
    std::optional<QString> bankName;
    std::optional<QString> accountNumber;
    std::optional<QString> iban;
};

// A manual receipt or payment on one treasury account.
struct TreasuryTransactionDraft
{
    qint64 treasuryAccountId = 0;
    TreasuryTransactionType type = TreasuryTransactionType::receipt;
    TreasuryTransactionReason reason = TreasuryTransactionReason::misc;
    qint64 amount = 0;
    QDateTime date;
    std::optional<qint64> partyId;
    // The ledger account it is booked against (reason `other`).
    std::optional<qint64> accountId;
    std::optional<qint64> invoiceId;
    std::optional<QString> description;
    std::optional<PosCardPayment> pos;
    std::optional<QString> idempotencyKey;
};

struct TreasuryTransferDraft
{
    qint64 sourceAccountId = 0;
    qint64 targetAccountId = 0;
    qint64 amount = 0;
    QDateTime date;
    std::optional<QString> description;
    std::optional<QString> idempotencyKey;
};

// The business's cash boxes and bank accounts, their movements and the balance summary. Holds
// nothing but the client. A failed request throws TreasuryException with the first field error,
// else the body's `message`, else the client's fallback text; an answer of the wrong shape throws
// MalformedAnswer unchanged.
class TreasuryAccountRepository
{
public:
    explicit TreasuryAccountRepository(std::shared_ptr<HubApiClient> client);

    // Not paged; in the server's order.
    QCoro::Task<std::vector<TreasuryAccount>> listTreasuryAccounts();
    QCoro::Task<TreasuryBalanceSummary> getBalanceSummary();
    QCoro::Task<TreasuryAccount> createTreasuryAccount(TreasuryAccountDraft account);
    QCoro::Task<TreasuryAccount> updateTreasuryAccount(qint64 id, TreasuryAccountChange change);
    // The answers of these three are not read.
    QCoro::Task<> recordTransaction(TreasuryTransactionDraft transaction);
    QCoro::Task<> transfer(TreasuryTransferDraft transfer);
    QCoro::Task<> eraseTransaction(qint64 transactionId);

private:
    std::shared_ptr<HubApiClient> m_client;
};

} // namespace orvane
