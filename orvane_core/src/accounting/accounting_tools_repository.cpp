/*
 * Builds the requests of the accounting tools and turns their answers into models. Every request
 * goes through sendTools, which fixes the type of exception a failure becomes. The answer then
 * passes a shape check in bodyOf, dataOf or report before a model reads it. The client is the only
 * member, and each call builds its own query or body.
 */
#include "accounting/accounting_tools_repository.h"

#include "accounting/accounting_tools_exception.h"
#include "accounting/fiscal_year_repository.h"
#include "api/answer_data.h"
#include "api/api_request.h"
#include "api/idempotency.h"
#include "api/json_read.h"

namespace orvane {

namespace {

const QString kEntriesPath = QStringLiteral("/api/journal-entries");
// Names the answer in every shape check of these helpers.
constexpr const char* kAnswer = "accounting answer";

// Binds the mapping of failures in one place. It is no coroutine itself: it hands on the task of
// sendApi, and the caller awaits that.
QCoro::Task<HttpResponse> sendTools(std::shared_ptr<HubApiClient> client, HttpRequest request)
{
    return sendApi(std::move(client), std::move(request), &AccountingToolsException::fromFailure);
}

// For the list of entries, whose page model reads the whole body and not just `data`. The result
// refers into the response, so the caller must keep the response alive while reading; the methods
// below hold it in a local.
const Json& bodyOf(const HttpResponse& response)
{
    json_read::requireObject(response.data, kAnswer);
    return response.data;
}

// For answers whose content stands under `data`. Like bodyOf it returns a reference, valid only as
// long as the response.
const Json& dataOf(const HttpResponse& response)
{
    return json_read::answerData(response.data, kAnswer);
}

// GET "/api/reports/{kind}" and its `data` object.
QCoro::Task<Json> report(std::shared_ptr<HubApiClient> client, QString kind,
                         std::optional<qint64> fiscalYearId)
{
    QueryParameters query;
    if (fiscalYearId)
        query.emplace_back(QStringLiteral("fiscal_year_id"), QString::number(*fiscalYearId));
    const HttpResponse response = co_await sendTools(
        std::move(client),
        apiRequest("GET", QStringLiteral("/api/reports/") + kind, std::move(query)));
    // Asks for an object, so a list or a text under `data` is refused here. The task yields a Json
    // by value, since the response is a local that ends with this coroutine.
    co_return json_read::answerData(response.data, kAnswer,
                                    {.shape = json_read::AnswerDataRules::Shape::object});
}

} // namespace

AccountingToolsRepository::AccountingToolsRepository(std::shared_ptr<HubApiClient> client)
    : m_client(std::move(client))
{
}

QCoro::Task<JournalEntryPage> AccountingToolsRepository::listEntries(bool manualOnly, int page)
{
    // Page 2 with manual entries only gives page=2 and manual=1. Otherwise `manual` is left out,
    // not sent as 0.
    QueryParameters query{{QStringLiteral("page"), QString::number(page)}};
    if (manualOnly)
        query.emplace_back(QStringLiteral("manual"), QStringLiteral("1"));
    const HttpResponse response =
        co_await sendTools(m_client, apiRequest("GET", kEntriesPath, std::move(query)));
    co_return JournalEntryPage::fromJson(bodyOf(response));
}

QCoro::Task<JournalEntry> AccountingToolsRepository::createEntry(QDate date, QString description,
                                                                 QString idempotencyKey,
                                                                 std::vector<NewJournalLine> lines)
{
    Json body = Json::object();
    body["date"] = formatApiDate(date).toStdString();
    body["description"] = description.toStdString();
    // The lines keep the order they were given in. Starting from an array makes an empty list go
    // out as [] and not as null.
    Json lineList = Json::array();
    for (const NewJournalLine& line : lines)
        lineList.push_back(line.toJson());
    body["lines"] = std::move(lineList);
    // The empty braces are the query, which comes before the body in the arguments.
    HttpRequest request = apiRequest("POST", kEntriesPath, {}, std::move(body));
    // Set from the caller's key, so that a repeated save carries the same key as the first attempt
    // and the server can recognise the repeat.
    request.headers.set(kIdempotencyKeyHeader, idempotencyKey);
    const HttpResponse response = co_await sendTools(m_client, std::move(request));
    co_return JournalEntry::fromJson(dataOf(response));
}

QCoro::Task<JournalEntry> AccountingToolsRepository::reverseEntry(qint64 entryId)
{
    // Entry 42 is posted to "/api/journal-entries/42/reverse" without a body; the id in the path
    // says it all.
    const HttpResponse response = co_await sendTools(
        m_client, apiRequest("POST", kEntriesPath + u'/' + QString::number(entryId) +
                                         QStringLiteral("/reverse")));
    co_return JournalEntry::fromJson(dataOf(response));
}

QCoro::Task<AccountLedger> AccountingToolsRepository::accountLedger(qint64 accountId,
                                                                    std::optional<QDate> from,
                                                                    std::optional<QDate> to)
{
    // The two ends are independent: with only `from` given, the query holds that one key and the
    // span is open at the other end.
    QueryParameters query;
    if (from)
        query.emplace_back(QStringLiteral("from"), formatApiDate(*from));
    if (to)
        query.emplace_back(QStringLiteral("to"), formatApiDate(*to));
    const HttpResponse response = co_await sendTools(
        m_client, apiRequest("GET",
                             QStringLiteral("/api/accounts/") + QString::number(accountId) +
                                 QStringLiteral("/ledger"),
                             std::move(query)));
    co_return AccountLedger::fromJson(dataOf(response));
}

// This and the two statements below differ only in the last part of the path and in the model that
// reads the answer.
QCoro::Task<TrialBalance>
AccountingToolsRepository::trialBalance(std::optional<qint64> fiscalYearId)
{
    // The Json from report is a temporary that lives to the end of this full expression, so
    // fromJson can read it without a local.
    co_return TrialBalance::fromJson(
        co_await report(m_client, QStringLiteral("trial-balance"), fiscalYearId));
}

QCoro::Task<IncomeStatement>
AccountingToolsRepository::incomeStatement(std::optional<qint64> fiscalYearId)
{
    co_return IncomeStatement::fromJson(
        co_await report(m_client, QStringLiteral("income-statement"), fiscalYearId));
}

QCoro::Task<BalanceSheet>
AccountingToolsRepository::balanceSheet(std::optional<qint64> fiscalYearId)
{
    co_return BalanceSheet::fromJson(
        co_await report(m_client, QStringLiteral("balance-sheet"), fiscalYearId));
}

} // namespace orvane
