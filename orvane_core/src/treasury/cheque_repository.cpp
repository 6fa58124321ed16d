/*
 * Turns cheque operations into HTTP requests under one path and the answers back into cheques. A
 * call about a single cheque builds a request and ends in `send`, which awaits the client and
 * parses the answer; the status changes get there through `postAction`. Listing goes to the client
 * directly, because its answer is a page and not one cheque. Both routes hand the client the same
 * failure mapping, so callers see one kind of error for a failed request. No cheque is cached
 * between calls.
 */
#include "treasury/cheque_repository.h"

#include "accounting/fiscal_year_repository.h"
#include "api/answer_data.h"
#include "api/api_request.h"
#include "api/connection_status.h"
#include "api/error_body.h"
#include "api/idempotency.h"
#include "api/json_read.h"
#include "treasury/treasury_exception.h"
#include "treasury/treasury_requests.h"

namespace orvane {

namespace {

const QString kChequesPath = QStringLiteral("/api/cheques");
constexpr const char* kChequeAnswer = "cheque answer";

// Given to sendApi as the callback that turns an HTTP failure into the exception callers catch.
// The message read from the error body wins; the fallback text, which depends on the failure,
// fills in when there is none.
TreasuryException chequeFailure(const HttpFailure& failure)
{
    return TreasuryException(readErrorBody(failure).message.value_or(apiFallbackMessage(failure)));
}

// The conversion to local time must come before the date is taken, or a moment near midnight lands
// on the wrong day. With a local offset of +03:30, 22:30 UTC on 1 March is 02:00 on 2 March, so 2
// March is sent.
QString localDate(const QDateTime& moment)
{
    return formatApiDate(moment.toLocalTime().date());
}

} // namespace

ChequePage ChequePage::fromAnswer(const Json& answer)
{
    return json_read::answerPage<ChequePage>(answer, kChequeAnswer);
}

ChequeRepository::ChequeRepository(std::shared_ptr<HubApiClient> client)
    : m_client(std::move(client))
{
}

// Filters that are not set add no parameter at all, while the page number is always sent. A filter
// set to 0 still counts as set: a partyId of 0 goes out as party_id=0.
QCoro::Task<ChequePage> ChequeRepository::listCheques(ChequeListRequest request)
{
    QueryParameters query;
    if (request.direction)
        query.emplace_back(QStringLiteral("direction"), toWire(*request.direction));
    if (request.status)
        query.emplace_back(QStringLiteral("status"), toWire(*request.status));
    if (request.partyId)
        query.emplace_back(QStringLiteral("party_id"), QString::number(*request.partyId));
    if (request.dueBefore)
        query.emplace_back(QStringLiteral("due_before"), localDate(*request.dueBefore));
    if (request.dueAfter)
        query.emplace_back(QStringLiteral("due_after"), localDate(*request.dueAfter));
    // Only a truly empty text is dropped; one made of spaces is sent as it is.
    if (request.q && !request.q->isEmpty())
        query.emplace_back(QStringLiteral("q"), *request.q);
    query.emplace_back(QStringLiteral("page"), QString::number(request.page));

    const HttpResponse response = co_await sendApi(
        m_client, apiRequest("GET", kChequesPath, std::move(query)), &chequeFailure);
    co_return ChequePage::fromAnswer(response.data);
}

QCoro::Task<Cheque> ChequeRepository::getCheque(qint64 id)
{
    co_return co_await send(apiRequest("GET", treasury_requests::idPath(kChequesPath, id)));
}

// The plain fields are gathered once and then written in one of two body forms, so a field added
// to the list reaches both. Allocations are nested and each form writes them its own way, so a
// change to them must be made in both branches.
QCoro::Task<Cheque> ChequeRepository::createCheque(NewCheque cheque)
{
    // Each value here is either text or an integer. The multipart branch relies on that: it reads
    // whatever is not a string as a qint64.
    std::vector<std::pair<QString, Json>> fields;
    fields.emplace_back(QStringLiteral("direction"), toWire(cheque.direction).toStdString());
    fields.emplace_back(QStringLiteral("party_id"), cheque.partyId);
    fields.emplace_back(QStringLiteral("cheque_number"), cheque.chequeNumber.toStdString());
    fields.emplace_back(QStringLiteral("bank_name"), cheque.bankName.toStdString());
    // Left out entirely when absent, unlike in updateCheque, which sends null.
    if (cheque.sayadId)
        fields.emplace_back(QStringLiteral("sayad_id"), cheque.sayadId->toStdString());
    fields.emplace_back(QStringLiteral("due_date"), formatApiDate(cheque.dueDate).toStdString());
    fields.emplace_back(QStringLiteral("amount"), cheque.amount);
    fields.emplace_back(QStringLiteral("account_id"), cheque.accountId);

    HttpRequest request = apiRequest("POST", kChequesPath);
    if (!cheque.photo) {
        Json body = Json::object();
        for (auto& [key, value] : fields)
            body[key.toStdString()] = std::move(value);
        // With no allocations the key is omitted instead of sent as an empty list, which matches
        // the multipart form, where the loop then adds nothing.
        if (!cheque.allocations.empty()) {
            Json allocations = Json::array();
            for (const ChequeAllocation& allocation : cheque.allocations)
                allocations.push_back(
                    Json{{"invoice_id", allocation.invoiceId}, {"amount", allocation.amount}});
            body["invoice_allocations"] = std::move(allocations);
        }
        request.body = JsonBox(std::move(body));
    } else {
        MultipartBody form;
        // Form fields carry only text, so strings are taken out of their Json value and integers
        // are written as digits: an amount of 500 becomes "500".
        for (const auto& [key, value] : fields) {
            form.fields.emplace_back(key, value.is_string()
                                              ? QString::fromStdString(value.get<std::string>())
                                              : QString::number(value.get<qint64>()));
        }
        // The list is flattened into indexed names. A first allocation of 500 to invoice 12
        // becomes invoice_allocations[0][invoice_id]=12 and invoice_allocations[0][amount]=500.
        // The index keeps the two halves of an allocation together and preserves the order.
        for (std::size_t i = 0; i < cheque.allocations.size(); ++i) {
            const QString prefix = QStringLiteral("invoice_allocations[%1]").arg(i);
            form.fields.emplace_back(prefix + QStringLiteral("[invoice_id]"),
                                     QString::number(cheque.allocations[i].invoiceId));
            form.fields.emplace_back(prefix + QStringLiteral("[amount]"),
                                     QString::number(cheque.allocations[i].amount));
        }
        form.files.push_back(
            MultipartFile{QStringLiteral("photo"), cheque.photo->fileName, cheque.photo->bytes});
        request.body = std::move(form);
    }
    // Set after the branches so that both body forms carry the key.
    request.headers.set(kIdempotencyKeyHeader, cheque.idempotencyKey);
    co_return co_await send(std::move(request));
}

// All four details go out on every call, changed or not, so the caller must fill in the current
// value of those it does not mean to change. Direction, party, amount and account are not part of
// the body and stay out of reach here.
QCoro::Task<Cheque> ChequeRepository::updateCheque(qint64 id, ChequeDetails details)
{
    Json body = Json::object();
    body["cheque_number"] = details.chequeNumber.toStdString();
    body["bank_name"] = details.bankName.toStdString();
    body["sayad_id"] = details.sayadId ? Json(details.sayadId->toStdString()) : Json(nullptr);
    body["due_date"] = formatApiDate(details.dueDate).toStdString();
    co_return co_await send(
        apiRequest("PATCH", treasury_requests::idPath(kChequesPath, id), {}, std::move(body)));
}

// The amount comes before the invoice id and both are qint64, so swapped arguments would compile
// without a warning.
QCoro::Task<Cheque> ChequeRepository::attachToInvoice(qint64 chequeId, qint64 amount,
                                                      qint64 invoiceId,
                                                      std::optional<QString> idempotencyKey)
{
    Json body = Json{{"invoice_id", invoiceId}, {"amount", amount}};
    HttpRequest request = apiRequest(
        "POST", treasury_requests::idPath(kChequesPath, chequeId, QStringLiteral("/invoices")), {},
        std::move(body));
    // The header is set only for a key the caller supplies; a caller that may repeat the attach
    // must keep its key and pass it again.
    if (idempotencyKey)
        request.headers.set(kIdempotencyKeyHeader, *idempotencyKey);
    co_return co_await send(std::move(request));
}

QCoro::Task<Cheque> ChequeRepository::depositCheque(qint64 id)
{
    co_return co_await postAction(id, "deposit");
}

QCoro::Task<Cheque> ChequeRepository::clearCheque(qint64 id, QDate date, qint64 treasuryAccountId)
{
    co_return co_await postAction(id, "clear",
                                  Json{{"treasury_account_id", treasuryAccountId},
                                       {"date", formatApiDate(date).toStdString()}});
}

QCoro::Task<Cheque> ChequeRepository::bounceCheque(qint64 id, QDate date)
{
    co_return co_await postAction(id, "bounce", Json{{"date", formatApiDate(date).toStdString()}});
}

QCoro::Task<Cheque> ChequeRepository::transferCheque(qint64 id, qint64 ledgerAccountId, QDate date)
{
    co_return co_await postAction(
        id, "transfer",
        Json{{"account_id", ledgerAccountId}, {"date", formatApiDate(date).toStdString()}});
}

QCoro::Task<Cheque> ChequeRepository::cancelCheque(qint64 id)
{
    co_return co_await postAction(id, "cancel");
}

// Shared by the status changes: the action's name becomes the last path segment, so "deposit" on
// cheque 7 posts to /api/cheques/7/deposit. Without a body argument the request's body is left
// untouched, as for deposit and cancel.
QCoro::Task<Cheque> ChequeRepository::postAction(qint64 id, const char* action,
                                                 std::optional<Json> body)
{
    HttpRequest request = apiRequest(
        "POST", treasury_requests::idPath(kChequesPath, id, u'/' + QLatin1String(action)));
    if (body)
        request.body = JsonBox(std::move(*body));
    co_return co_await send(std::move(request));
}

// Every call that answers with one cheque ends here. The result is parsed from the server's
// answer, not built from what was sent, so callers get the cheque as the server reports it after
// the change.
QCoro::Task<Cheque> ChequeRepository::send(HttpRequest request)
{
    const HttpResponse response = co_await sendApi(m_client, std::move(request), &chequeFailure);
    co_return Cheque::fromJson(treasury_requests::answerData(response, kChequeAnswer));
}

} // namespace orvane
