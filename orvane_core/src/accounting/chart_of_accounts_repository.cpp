/*
 * Builds the chart-of-accounts requests and reads their answers into models. The bodies are put
 * together key by key, because a key that is left out and a key sent as null or empty are
 * different requests. Calls with a result go through sendAccounts and accountData; deletion takes
 * a path that reads no answer. Both turn a failure into the same type of exception.
 */
#include "accounting/chart_of_accounts_repository.h"

#include "accounting/chart_of_accounts_exception.h"
#include "accounting/fiscal_year_repository.h"
#include "api/answer_data.h"
#include "api/api_request.h"
#include "api/json_read.h"

namespace orvane {

namespace {

const QString kAccountsPath = QStringLiteral("/api/accounts");
constexpr const char* kAccountsAnswer = "accounts answer";

// Account 42 gives "/api/accounts/42", the address for both updating and deleting it.
QString accountPath(qint64 id)
{
    return kAccountsPath + u'/' + QString::number(id);
}

// The result refers into the response, so the response must outlive it; the methods below keep it
// in a local until the model is built.
const Json& accountData(const HttpResponse& response)
{
    return json_read::answerData(response.data, kAccountsAnswer);
}

// Shared by the plain list and the bootstrap, which both answer with a list of accounts.
std::vector<Account> accountsOf(const Json& data)
{
    return json_read::listOf<Account>(data, kAccountsAnswer, "data");
}

// Binds the mapping of failures, so that the methods need not name it each time. The task of
// sendApi is passed on unawaited.
QCoro::Task<HttpResponse> sendAccounts(std::shared_ptr<HubApiClient> client, HttpRequest request)
{
    return sendApi(std::move(client), std::move(request), &ChartOfAccountsException::fromFailure);
}

} // namespace

ChartOfAccountsRepository::ChartOfAccountsRepository(std::shared_ptr<HubApiClient> client)
    : m_client(std::move(client))
{
}

QCoro::Task<std::vector<Account>> ChartOfAccountsRepository::listAccounts()
{
    const HttpResponse response = co_await sendAccounts(m_client, apiRequest("GET", kAccountsPath));
    co_return accountsOf(accountData(response));
}

QCoro::Task<Account> ChartOfAccountsRepository::createAccount(QString code, QString name,
                                                              std::optional<QString> nameEn,
                                                              std::optional<qint64> parentId,
                                                              std::optional<AccountType> type)
{
    Json body = Json::object();
    // Both arms are wrapped in Json because an integer and nullptr have no common type for the
    // conditional operator.
    body["parent_id"] = parentId ? Json(*parentId) : Json(nullptr);
    // Without a type the key is absent, not null, unlike the parent above.
    if (type)
        body["type"] = toWire(*type).toStdString();
    body["code"] = code.toStdString();
    body["name"] = name.toStdString();
    if (nameEn)
        body["name_en"] = nameEn->toStdString();
    const HttpResponse response =
        co_await sendAccounts(m_client, apiRequest("POST", kAccountsPath, {}, std::move(body)));
    co_return Account::fromJson(accountData(response));
}

QCoro::Task<Account> ChartOfAccountsRepository::updateAccount(qint64 id,
                                                              std::optional<QString> code,
                                                              std::optional<bool> isActive,
                                                              std::optional<QString> name,
                                                              std::optional<QString> nameEn)
{
    // Whether a key is sent depends on the optional holding a value, not on what the value is.
    // With only an empty English name given, the body is {"name_en": ""}; with no English name
    // given, the key is missing and the request says nothing about it.
    Json body = Json::object();
    if (code)
        body["code"] = code->toStdString();
    if (name)
        body["name"] = name->toStdString();
    if (nameEn)
        body["name_en"] = nameEn->toStdString();
    // Tests the optional and not the flag inside it, so false is sent too; otherwise an account
    // could not be made inactive.
    if (isActive)
        body["is_active"] = *isActive;
    const HttpResponse response =
        co_await sendAccounts(m_client, apiRequest("PATCH", accountPath(id), {}, std::move(body)));
    co_return Account::fromJson(accountData(response));
}

QCoro::Task<> ChartOfAccountsRepository::deleteAccount(qint64 id)
{
    // The answer to a deletion is not parsed, so its body does not have to hold an account.
    // Failures are still mapped as for the other calls.
    return sendApiIgnoringAnswer(m_client, apiRequest("DELETE", accountPath(id)),
                                 &ChartOfAccountsException::fromFailure);
}

QCoro::Task<ChartOfAccountsBootstrapOptions> ChartOfAccountsRepository::fetchBootstrapOptions()
{
    // Reads a single options object, not a list of accounts, hence its own model.
    const HttpResponse response = co_await sendAccounts(
        m_client, apiRequest("GET", kAccountsPath + QStringLiteral("/bootstrap-options")));
    co_return ChartOfAccountsBootstrapOptions::fromJson(accountData(response));
}

QCoro::Task<std::vector<Account>>
ChartOfAccountsRepository::bootstrapAccounts(std::optional<BusinessCategory> category,
                                             std::optional<QDate> fiscalYearStart)
{
    // With neither value given, an empty object is still posted, as both keys are optional.
    Json body = Json::object();
    if (category)
        body["business_category"] = toWire(*category).toStdString();
    if (fiscalYearStart)
        body["fiscal_year_start_date"] = formatApiDate(*fiscalYearStart).toStdString();
    const HttpResponse response = co_await sendAccounts(
        m_client,
        apiRequest("POST", kAccountsPath + QStringLiteral("/bootstrap"), {}, std::move(body)));
    // Read just like the answer of listAccounts, so callers get the same flat form from both.
    co_return accountsOf(accountData(response));
}

} // namespace orvane
