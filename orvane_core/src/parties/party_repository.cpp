/*
 * Turns party operations into HTTP calls and their answers into model objects. The usual path is
 * to build a request under `kPartiesPath`, await `sendApi` with `partyFailure` turning an HTTP
 * failure into an exception, then unwrap the answer's data with `partyData` and parse it. Deleting
 * stops after the send, and the statement parser takes the whole answer instead. No call leaves
 * anything behind in the repository, so the methods need no order among themselves.
 */
#include "parties/party_repository.h"

#include "accounting/fiscal_year_repository.h"
#include "api/answer_data.h"
#include "api/api_request.h"
#include "api/connection_status.h"
#include "api/error_body.h"
#include "parties/models/party_json.h"

#include <QUrl>

#include <algorithm>
#include <exception>

namespace orvane {

namespace {

const QString kPartiesPath = QStringLiteral("/api/parties");

// Ids travel as one encoded path segment.
QString partyPath(qint64 id, const char* rest = nullptr)
{
    // For example, id 42 with "insights" gives "/api/parties/42/insights", and without `rest` the
    // path ends at the id. Only the id is encoded: `rest` is appended as it stands, so pass fixed
    // route words, as the callers here do.
    QString path =
        kPartiesPath + u'/' + QString::fromLatin1(QUrl::toPercentEncoding(QString::number(id)));
    if (rest)
        path += u'/' + QLatin1String(rest);
    return path;
}

// A 422 whose body has an `errors` object is a validation failure with the first message of each
// field; anything else an InvoicingException.
std::exception_ptr partyFailure(const HttpFailure& failure)
{
    const ErrorBody body = readErrorBody(failure);
    // The body's own message wins; the fallback text depends on the failure and also covers one
    // without a readable message.
    QString message = body.message.value_or(apiFallbackMessage(failure));
    // Field errors come only with an answer.
    if (body.fieldErrors && failure.response()->status == 422) {
        PartyValidationException::FieldErrors fieldErrors;
        for (const FieldError& field : *body.fieldErrors) {
            // A field whose list has no first message is skipped, so the exception can carry fewer
            // fields than the body named, or none.
            if (const Json* first = field.first())
                fieldErrors.emplace_back(field.field, party_json::textOf(*first));
        }
        return std::make_exception_ptr(
            PartyValidationException(std::move(message), std::move(fieldErrors)));
    }
    return std::make_exception_ptr(InvoicingException(std::move(message)));
}

const Json& partyData(const HttpResponse& response)
{
    // The result is a reference, so each caller keeps the response in a local until parsing is
    // done. The dereference below counts on `typeFailure` not returning.
    const Json* data = json_read::answerData(response.data);
    if (!data)
        party_json::typeFailure("the answer has no data", response.data);
    return *data;
}

bool partyPageHasMore(const HttpResponse& response)
{
    return json_read::hasMorePages(response.data, "party");
}

std::vector<Party> partiesOf(const Json& list)
{
    return json_read::listOf<Party>(list, "party", "data");
}

} // namespace

PartyRepository::PartyRepository(std::shared_ptr<HubApiClient> client) : m_client(std::move(client))
{
}

// The request is taken by value, so the coroutine owns it across the await.
QCoro::Task<PartyPage> PartyRepository::listParties(PartyListRequest request)
{
    QueryParameters query = request.filters.toQueryParameters();
    // Tests whether `q` is set, not whether it has text: an empty `q` still overrides. With filter
    // text "ali" and `q` "reza", the one `q` parameter sent is "reza"; adding a second would leave
    // the server to choose between them.
    if (request.q) {
        // Replaces the filters' text where it stands, or comes after the filters' keys.
        const auto filterText = std::find_if(query.begin(), query.end(), [](const auto& parameter) {
            return parameter.first == u"q";
        });
        if (filterText != query.end())
            filterText->second = *request.q;
        else
            query.emplace_back(QStringLiteral("q"), *request.q);
    }
    query.emplace_back(QStringLiteral("page"), QString::number(request.page));
    // The key is left out rather than sent as 0 when the recent list is not wanted.
    if (request.recent)
        query.emplace_back(QStringLiteral("recent"), QStringLiteral("1"));

    HttpRequest httpRequest = apiRequest("GET", kPartiesPath, std::move(query));
    const HttpResponse response = co_await sendApi(m_client, std::move(httpRequest), &partyFailure);
    PartyPage page;
    // Rows and the further-page flag are read from different parts of the answer: the rows from
    // its data, the flag from the whole body.
    page.data = partiesOf(partyData(response));
    page.hasMore = partyPageHasMore(response);
    co_return page;
}

QCoro::Task<std::vector<Party>> PartyRepository::searchParties(QString query)
{
    HttpRequest request =
        apiRequest("GET", kPartiesPath, {{QStringLiteral("q"), std::move(query)}});
    const HttpResponse response = co_await sendApi(m_client, std::move(request), &partyFailure);
    co_return partiesOf(partyData(response));
}

QCoro::Task<Party> PartyRepository::getParty(qint64 id)
{
    HttpRequest request = apiRequest("GET", partyPath(id));
    const HttpResponse response = co_await sendApi(m_client, std::move(request), &partyFailure);
    co_return Party::fromJson(partyData(response));
}

QCoro::Task<Party> PartyRepository::createParty(QString name, PartyType type,
                                                std::optional<QString> phone)
{
    // Built by hand instead of through a `PartyDraft`, whose JSON would also send the keys the
    // quick add never asked for. `toStdString` converts Qt's UTF-16 text to UTF-8, so Persian
    // names survive.
    Json body = Json::object();
    body["type"] = toWire(type).toStdString();
    body["name"] = name.toStdString();
    if (phone)
        body["phone"] = phone->toStdString();
    HttpRequest request = apiRequest("POST", kPartiesPath, {}, std::move(body));
    const HttpResponse response = co_await sendApi(m_client, std::move(request), &partyFailure);
    co_return Party::fromJson(partyData(response));
}

QCoro::Task<PartySaveResult> PartyRepository::saveParty(PartyDraft draft, std::optional<qint64> id)
{
    // The id alone decides between update and creation; the draft's JSON is the same for both.
    HttpRequest request = id ? apiRequest("PUT", partyPath(*id), {}, draft.toJson())
                             : apiRequest("POST", kPartiesPath, {}, draft.toJson());
    const HttpResponse response = co_await sendApi(m_client, std::move(request), &partyFailure);

    PartySaveResult result{Party::fromJson(partyData(response)), {}};
    // Warnings are optional extras of a save that already succeeded. A null at either step leaves
    // the list empty, and the saved party is still returned.
    if (const Json* meta = json_read::objectIfObject(party_json::present(response.data, "meta"))) {
        if (const Json* warnings = json_read::listIfList(json_read::present(*meta, "warnings")))
            result.warnings = json_read::listOf<PartyWarning>(*warnings, "party", "warnings");
    }
    co_return result;
}

QCoro::Task<Party> PartyRepository::setPartyActive(qint64 id, bool active)
{
    // Each direction has its own route, and the party returned is parsed from the server's answer,
    // not assumed from `active`.
    HttpRequest request = apiRequest("POST", partyPath(id, active ? "activate" : "deactivate"));
    const HttpResponse response = co_await sendApi(m_client, std::move(request), &partyFailure);
    co_return Party::fromJson(partyData(response));
}

QCoro::Task<> PartyRepository::deleteParty(qint64 id)
{
    HttpRequest request = apiRequest("DELETE", partyPath(id));
    // A refusal still goes through `partyFailure`, so a caller learns why the party could not be
    // deleted.
    co_await sendApiIgnoringAnswer(m_client, std::move(request), &partyFailure);
}

QCoro::Task<PartyInsights> PartyRepository::getInsights(qint64 partyId, PartyInsightsPeriod period)
{
    HttpRequest request = apiRequest("GET", partyPath(partyId, "insights"),
                                     {{QStringLiteral("period"), toWire(period)}});
    const HttpResponse response = co_await sendApi(m_client, std::move(request), &partyFailure);
    // The send stays outside the try, so an HTTP failure keeps the exception and message
    // `partyFailure` gave it; only parsing is translated here.
    try {
        co_return PartyInsights::fromJson(partyData(response));
    } catch (const MalformedAnswer& malformed) {
        // Only an answer of the wrong shape; a date that does not read passes as it is.
        if (malformed.fault() == MalformedAnswer::Fault::unreadableText)
            throw;
        throw InvoicingException(genericFallbackText());
    }
}

QCoro::Task<PartyStatementPage> PartyRepository::getStatement(qint64 partyId,
                                                              std::optional<QDate> from,
                                                              std::optional<QDate> to, int page)
{
    // An open end is expressed by leaving its key out, never by an empty value; the page is sent
    // even when it is 1.
    QueryParameters query;
    if (from)
        query.emplace_back(QStringLiteral("from"), formatApiDate(*from));
    if (to)
        query.emplace_back(QStringLiteral("to"), formatApiDate(*to));
    query.emplace_back(QStringLiteral("page"), QString::number(page));

    HttpRequest request = apiRequest("GET", partyPath(partyId, "statement"), std::move(query));
    const HttpResponse response = co_await sendApi(m_client, std::move(request), &partyFailure);
    // `PartyStatementPage` carries balances and a further-page flag besides its rows, so it gets
    // the whole body, not just `partyData`.
    co_return PartyStatementPage::fromAnswer(response.data);
}

} // namespace orvane
