/*
 * Sends the treasury account, transaction and transfer requests and turns the answers into models.
 * Each write builds a JSON body from its draft, leaving out the optional keys that have no value,
 * and posts or patches it under the account or transaction it concerns. Reads and account writes
 * parse the answer, while recording, transferring and erasing ignore its content. Every request is
 * sent with accountFailure, so HTTP failures reach callers as a TreasuryException with a message
 * fit to show.
 */
#include "treasury/treasury_account_repository.h"

#include "api/answer_data.h"
#include "api/api_request.h"
#include "api/connection_status.h"
#include "api/error_body.h"
#include "api/idempotency.h"
#include "api/json_read.h"
#include "foundation/invoicing_exception.h"
#include "treasury/treasury_exception.h"
#include "treasury/treasury_requests.h"

namespace orvane {

namespace {

const QString kAccountsPath = QStringLiteral("/api/treasury-accounts");
const QString kTransactionsPath = QStringLiteral("/api/treasury-transactions");
constexpr const char* kAccountAnswer = "treasury answer";

// Field errors first: the account form shows the server's word on the field it refused.
TreasuryException accountFailure(const HttpFailure& failure)
{
    // The server's own text is preferred; the fallback message steps in when the error body yields
    // none. The status goes along so that callers can tell failures apart by more than the text.
    return TreasuryException(
        readErrorBody(failure).fieldOrMessage().value_or(apiFallbackMessage(failure)),
        answerStatusOf(failure));
}

void putText(Json& body, const char* key, const std::optional<QString>& value)
{
    // No value means no key, not a null. A value that is set but empty still writes "", and an
    // account edit relies on that difference to send an emptied bank field.
    if (value)
        body[key] = value->toStdString();
}

void putInteger(Json& body, const char* key, const std::optional<qint64>& value)
{
    // Zero counts as a value and is written; an empty optional alone omits the key.
    if (value)
        body[key] = *value;
}

HttpRequest withKey(HttpRequest request, const std::optional<QString>& key)
{
    // Without a key the request goes out unchanged. The key comes from the caller's draft and is
    // not made here, so a repeated attempt can carry the same key and be recognised as the same
    // operation.
    if (key)
        request.headers.set(kIdempotencyKeyHeader, *key);
    return request;
}

} // namespace

TreasuryAccountRepository::TreasuryAccountRepository(std::shared_ptr<HubApiClient> client)
    : m_client(std::move(client))
{
}

QCoro::Task<std::vector<TreasuryAccount>> TreasuryAccountRepository::listTreasuryAccounts()
{
    const HttpResponse response =
        co_await sendApi(m_client, apiRequest("GET", kAccountsPath), &accountFailure);
    // The whole body is handed over as a list answer, whereas the single-record calls take their
    // record out with answerData first.
    co_return json_read::answerList<TreasuryAccount>(response.data, kAccountAnswer);
}

QCoro::Task<TreasuryBalanceSummary> TreasuryAccountRepository::getBalanceSummary()
{
    const HttpResponse response = co_await sendApi(
        m_client, apiRequest("GET", kAccountsPath + QStringLiteral("/balance-summary")),
        &accountFailure);
    co_return TreasuryBalanceSummary::fromJson(
        treasury_requests::answerData(response, kAccountAnswer));
}

QCoro::Task<TreasuryAccount>
TreasuryAccountRepository::createTreasuryAccount(TreasuryAccountDraft account)
{
    Json body = Json::object();
    body["type"] = toWire(account.type).toStdString();
    body["name"] = account.name.toStdString();
    // With no ledger account chosen the key is absent, which leaves it to the server to make one.
    putInteger(body, "account_id", account.accountId);
    putText(body, "bank_name", account.bankName);
    putText(body, "account_number", account.accountNumber);
    putText(body, "iban", account.iban);
    // The form's draft carries an opening balance when it is above zero, so for a blank or zero
    // entry this key is missing.
    putInteger(body, "opening_balance", account.openingBalance);
    const HttpResponse response = co_await sendApi(
        m_client, apiRequest("POST", kAccountsPath, {}, std::move(body)), &accountFailure);
    co_return TreasuryAccount::fromJson(treasury_requests::answerData(response, kAccountAnswer));
}

QCoro::Task<TreasuryAccount>
TreasuryAccountRepository::updateTreasuryAccount(qint64 id, TreasuryAccountChange change)
{
    Json body = Json::object();
    body["name"] = change.name.toStdString();
    // Name and active flag are written on each edit, so a change must hold their current values
    // even when the user touched neither.
    body["is_active"] = change.isActive;
    // For a cash account the form leaves the three bank texts unset, and their keys stay out of
    // the patch.
    putText(body, "bank_name", change.bankName);
    putText(body, "account_number", change.accountNumber);
    putText(body, "iban", change.iban);
    const HttpResponse response = co_await sendApi(
        m_client,
        apiRequest("PATCH", treasury_requests::idPath(kAccountsPath, id), {}, std::move(body)),
        &accountFailure);
    co_return TreasuryAccount::fromJson(treasury_requests::answerData(response, kAccountAnswer));
}

QCoro::Task<> TreasuryAccountRepository::recordTransaction(TreasuryTransactionDraft transaction)
{
    Json body = Json::object();
    body["type"] = toWire(transaction.type).toStdString();
    body["reason"] = toWire(transaction.reason).toStdString();
    // Two different accounts are involved: this optional id goes into the body, while the treasury
    // account whose money moves is named by treasuryAccountId in the path.
    putInteger(body, "account_id", transaction.accountId);
    putInteger(body, "party_id", transaction.partyId);
    putInteger(body, "invoice_id", transaction.invoiceId);
    body["amount"] = transaction.amount;
    body["date"] = treasury_requests::localDateTimeText(transaction.date).toStdString();
    putText(body, "description", transaction.description);
    // The card-terminal data is nested as its own object, and the key is missing for a transaction
    // without it.
    if (transaction.pos)
        body["pos"] = transaction.pos->toJson();
    HttpRequest request =
        apiRequest("POST",
                   treasury_requests::idPath(kAccountsPath, transaction.treasuryAccountId,
                                             QStringLiteral("/transactions")),
                   {}, std::move(body));
    // The answer's content is not used; the list controller reloads the accounts afterwards to get
    // the new figures. A failure still throws through accountFailure.
    co_await sendApiIgnoringAnswer(
        m_client, withKey(std::move(request), transaction.idempotencyKey), &accountFailure);
}

QCoro::Task<> TreasuryAccountRepository::transfer(TreasuryTransferDraft transfer)
{
    Json body = Json::object();
    // The target goes in the body and the source in the path below, so swapping the two ids would
    // reverse the direction of the money.
    body["target_treasury_account_id"] = transfer.targetAccountId;
    body["amount"] = transfer.amount;
    body["date"] = treasury_requests::localDateTimeText(transfer.date).toStdString();
    putText(body, "description", transfer.description);
    HttpRequest request =
        apiRequest("POST",
                   treasury_requests::idPath(kAccountsPath, transfer.sourceAccountId,
                                             QStringLiteral("/transfers")),
                   {}, std::move(body));
    co_await sendApiIgnoringAnswer(m_client, withKey(std::move(request), transfer.idempotencyKey),
                                   &accountFailure);
}

QCoro::Task<> TreasuryAccountRepository::eraseTransaction(qint64 transactionId)
{
    // Addressed by the transaction's id alone under the transactions path, with no account id,
    // body or idempotency key.
    co_await sendApiIgnoringAnswer(
        m_client,
        apiRequest("POST", treasury_requests::idPath(kTransactionsPath, transactionId,
                                                     QStringLiteral("/erase"))),
        &accountFailure);
}

} // namespace orvane
