/*
 * Builds the invoice requests and reads their answers. A call makes its path from the ids, adds a
 * query, body or idempotency key where it has one, and awaits sendApi with
 * InvoicingException::fromFailure as converter; the answer's data is then read as an object or a
 * list, or ignored. Creating and updating share one body builder, and the two invoice lists share
 * one page reader that differs only in how a row is read. The input types write their own JSON,
 * and their rules for leaving out a key decide what the server is told.
 */
#include "invoicing/invoice_repository.h"

#include "accounting/fiscal_year_repository.h"
#include "api/answer_data.h"
#include "api/api_request.h"
#include "api/idempotency.h"
#include "api/json_read.h"
#include "formatting/latin_digits.h"
#include "invoicing/models/invoice_json_fields.h"

#include <QHashFunctions>
#include <QUrl>

#include <stdexcept>
#include <string>

namespace orvane {

namespace {

const QString kInvoicesPath = QStringLiteral("/api/invoices");

constexpr const char* kInvoicesAnswer = "invoices answer";

// Passes on a reference, so a caller keeps the response alive until the reading is done. In
// `invoiceOf(co_await ...)` the temporary response lives to the end of the full expression, which
// is long enough.
const Json& invoiceAnswerData(const HttpResponse& response, json_read::AnswerDataRules::Shape shape)
{
    return json_read::answerData(response.data, kInvoicesAnswer,
                                 {.shape = shape, .nullIsMissing = false});
}

const Json& invoiceAnswerObject(const HttpResponse& response)
{
    return invoiceAnswerData(response, json_read::AnswerDataRules::Shape::object);
}

const Json& invoiceAnswerList(const HttpResponse& response)
{
    return invoiceAnswerData(response, json_read::AnswerDataRules::Shape::list);
}

// Quantities are JSON numbers only: a text is refused, unlike the invoice's own decimals.
double returnableQuantity(const Json& object, const char* key)
{
    return json_read::number(invoicejson::valueAt(object, key), "ReturnableLine", key);
}

// An id is digits with at most a leading minus, and percent-encoding leaves both unchanged: 42
// becomes "42".
QString invoicePathSegment(qint64 id)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(QString::number(id)));
}

// "/api/invoices/{id}/{collection}/{childId}".
QString invoiceChildPath(qint64 id, const char* collection, qint64 childId)
{
    // The collection goes in unencoded, so it must be a plain path word. Ids 7 and 3 with
    // "payments" give "/api/invoices/7/payments/3".
    return invoiceResourcePath(id, u'/' + QString::fromLatin1(collection) + u'/' +
                                       invoicePathSegment(childId));
}

std::string invoiceWire(const QString& text)
{
    // toStdString gives UTF-8, so Persian text reaches the JSON intact.
    return text.toStdString();
}

Invoice invoiceOf(const HttpResponse& response)
{
    return Invoice::fromJson(invoiceAnswerObject(response));
}

// Shared by create and update. An update passes no type and no original invoice, so neither key
// appears in its body; `forUpdate` itself only affects the extras.
Json invoiceWriteBody(std::optional<InvoiceType> type, std::optional<qint64> originalInvoiceId,
                      qint64 partyId, QDate date, const std::optional<QDate>& dueDate,
                      const std::vector<InvoiceLineInput>& lines, const InvoiceExtras& extras,
                      bool forUpdate)
{
    Json body = Json::object();
    // A sales invoice is sent without a type key, so an ordinary create with default options
    // carries none.
    if (type && *type != InvoiceType::sales)
        body["type"] = invoiceWire(toWire(*type));
    if (originalInvoiceId)
        body["original_invoice_id"] = *originalInvoiceId;
    body["party_id"] = partyId;
    body["date"] = invoiceWire(formatApiDate(date));
    // The key is present in each body, with null for no due date. This differs from the extras,
    // where most missing values leave the key out.
    body["due_date"] = dueDate ? Json(invoiceWire(formatApiDate(*dueDate))) : Json(nullptr);
    Json lineBodies = Json::array();
    for (const InvoiceLineInput& line : lines)
        lineBodies.push_back(line.toJson());
    body["lines"] = std::move(lineBodies);
    // The named object has to outlive the loop, because items() only refers to it; calling items()
    // on the temporary result would leave the loop reading a destroyed object. The extras' keys do
    // not overlap the ones set above, so nothing is overwritten.
    const Json extraKeys = extras.toJson(forUpdate);
    for (const auto& [key, value] : extraKeys.items())
        body[key] = value;
    return body;
}

} // namespace

ReturnableLine ReturnableLine::fromJson(const Json& json)
{
    constexpr const char* kRecord = "ReturnableLine";
    invoicejson::requireObject(json, kRecord);
    ReturnableLine line;
    line.productId = invoicejson::requiredInteger(json, kRecord, "product_id");
    line.name = invoicejson::requiredText(json, kRecord, "name");
    line.unit = invoicejson::optionalText(json, kRecord, "unit");
    line.quantity = returnableQuantity(json, "quantity");
    line.returned = returnableQuantity(json, "returned");
    // Taken from the answer and not computed as quantity minus returned, so the three figures are
    // as consistent as the server made them.
    line.remaining = returnableQuantity(json, "remaining");
    line.unitPrice = invoicejson::requiredAmount(json, kRecord, "unit_price");
    return line;
}

// Equal lines must hash equally, so only values that operator== compares go in. The has_value flag
// keeps a missing unit apart from an empty one, which == also treats as different. A new field
// joins the defaulted == by itself but has to be added here by hand; forgetting it costs only
// extra collisions.
size_t qHash(const ReturnableLine& line, size_t seed)
{
    return qHashMulti(seed, line.productId, line.name, line.unit.value_or(QString()),
                      line.unit.has_value(), line.quantity, line.returned, line.remaining,
                      line.unitPrice);
}

Json InvoiceLineInput::toJson() const
{
    Json body = Json::object();
    body["product_id"] = productId;
    body["quantity"] = quantity;
    body["unit_price"] = unitPrice;
    // An empty discountType does not equal percent, so a line without a type takes the amount
    // branch and sends "discount": 0 by default. In the percent branch `discount` is ignored, and
    // a missing percentage is sent as 0.0.
    if (discountType == DiscountType::percent) {
        body["discount_type"] = invoiceWire(toWire(DiscountType::percent));
        body["discount_percent"] = discountPercent.value_or(0.0);
    } else {
        body["discount"] = discount;
    }
    // Presence is tested, not content: an empty note is still sent as "", and a new sale price of
    // 0 is sent too. The side cost flag differs, as false leaves its key out.
    if (note)
        body["note"] = invoiceWire(*note);
    if (isSideCost)
        body["is_side_cost"] = true;
    if (newSalePrice)
        body["new_sale_price"] = *newSalePrice;
    return body;
}

size_t qHash(const InvoiceLineInput& line, size_t seed)
{
    return qHashMulti(seed, line.productId, line.quantity, line.unitPrice, line.discount,
                      line.discountType ? int(*line.discountType) : -1,
                      line.discountPercent.value_or(-1.0), line.discountPercent.has_value(),
                      line.note.value_or(QString()), line.note.has_value(), line.isSideCost,
                      line.newSalePrice.value_or(-1), line.newSalePrice.has_value());
}

Json InvoiceExtras::toJson(bool forUpdate) const
{
    Json body = Json::object();
    // Percent wins even when an amount is also set. Otherwise the amount alone decides, whatever
    // the type field says: 5000 sends the amount type with 5000, while zero, a negative or a
    // missing amount sends neither key. A line's discount, in contrast, is sent even when it is 0.
    if (invoiceDiscountType == DiscountType::percent) {
        body["invoice_discount_type"] = invoiceWire(toWire(DiscountType::percent));
        body["invoice_discount_percent"] = invoiceDiscountPercent.value_or(0.0);
    } else if (const qint64 amount = invoiceDiscountAmount.value_or(0); amount > 0) {
        body["invoice_discount_type"] = invoiceWire(toWire(DiscountType::amount));
        body["invoice_discount_amount"] = amount;
    }
    if (note)
        body["note"] = invoiceWire(*note);
    else if (forUpdate)
        body["note"] = nullptr;
    // This tests whether a choice was made, not which one: an explicit false is sent, and only an
    // unset value leaves the key out. The same holds for apply_vat below.
    if (showTax)
        body["show_tax"] = *showTax;
    if (vendorInvoiceNumber)
        body["vendor_invoice_number"] = invoiceWire(*vendorInvoiceNumber);
    if (applyVat)
        body["apply_vat"] = *applyVat;
    return body;
}

size_t qHash(const InvoiceExtras& extras, size_t seed)
{
    return qHashMulti(
        seed, extras.invoiceDiscountType ? int(*extras.invoiceDiscountType) : -1,
        extras.invoiceDiscountPercent.value_or(-1.0), extras.invoiceDiscountPercent.has_value(),
        extras.invoiceDiscountAmount.value_or(-1), extras.invoiceDiscountAmount.has_value(),
        extras.note.value_or(QString()), extras.note.has_value(), extras.showTax.value_or(false),
        extras.showTax.has_value(), extras.vendorInvoiceNumber.value_or(QString()),
        extras.vendorInvoiceNumber.has_value(), extras.applyVat.value_or(false),
        extras.applyVat.has_value());
}

QueryParameters InvoiceListQuery::toQueryParameters() const
{
    QueryParameters query;
    // anyType overrides `type`, which is then ignored. A default query yields two parameters: the
    // sales type and page 1.
    if (!anyType)
        query.emplace_back(QStringLiteral("type"), toWire(type.value_or(InvoiceType::sales)));
    if (status)
        query.emplace_back(QStringLiteral("status"), toWire(*status));
    if (overdueOnly)
        query.emplace_back(QStringLiteral("overdue"), QStringLiteral("1"));
    if (partyId)
        query.emplace_back(QStringLiteral("party_id"), QString::number(*partyId));
    if (q && !q->isEmpty())
        query.emplace_back(QStringLiteral("q"), *q);
    if (from)
        query.emplace_back(QStringLiteral("from"), formatApiDate(*from));
    if (to)
        query.emplace_back(QStringLiteral("to"), formatApiDate(*to));
    // Sent for the first page as well, and not checked here, so the caller keeps it in range.
    query.emplace_back(QStringLiteral("page"), QString::number(page));
    return query;
}

QString invoiceResourcePath(qint64 id, const QString& suffix)
{
    // The suffix is appended as it is, so it must bring its own leading slash and be encoded
    // already: id 7 with "/issue" gives "/api/invoices/7/issue".
    return kInvoicesPath + u'/' + invoicePathSegment(id) + suffix;
}

InvoiceRepository::InvoiceRepository(std::shared_ptr<HubApiClient> client)
    : m_client(std::move(client))
{
}

QCoro::Task<InvoicePage> InvoiceRepository::listInvoices(InvoiceListQuery query)
{
    // Not a coroutine itself: it hands back listPage's task, and the query moves into that
    // coroutine's own parameter.
    return listPage(std::move(query), &Invoice::fromJson);
}

QCoro::Task<InvoicePage> InvoiceRepository::listInvoiceHeadings(InvoiceListQuery query)
{
    return listPage(std::move(query), &Invoice::headingFromJson);
}

// The query is taken by value because the coroutine may still run after the caller's argument is
// gone; a reference could dangle after the wait.
QCoro::Task<InvoicePage> InvoiceRepository::listPage(InvoiceListQuery query,
                                                     Invoice (*read)(const Json&))
{
    HttpRequest request = apiRequest("GET", kInvoicesPath);
    request.query = query.toQueryParameters();
    const HttpResponse response =
        co_await sendApi(m_client, std::move(request), &InvoicingException::fromFailure);

    InvoicePage page;
    // The paging information is read from the whole answer, while the rows come from its data
    // list.
    page.hasMore = json_read::hasMorePages(response.data, kInvoicesAnswer);
    page.data =
        json_read::listOf<Invoice>(invoiceAnswerList(response), kInvoicesAnswer, "data", read);
    co_return page;
}

QCoro::Task<Invoice> InvoiceRepository::getInvoice(qint64 id)
{
    HttpRequest request = apiRequest("GET", invoiceResourcePath(id));
    co_return invoiceOf(
        co_await sendApi(m_client, std::move(request), &InvoicingException::fromFailure));
}

QCoro::Task<std::vector<InvoiceRevision>> InvoiceRepository::listRevisions(qint64 id)
{
    return listInvoiceRevisions(m_client, id);
}

QCoro::Task<Invoice> InvoiceRepository::createInvoice(
    qint64 partyId, QDate date, std::optional<QDate> dueDate, std::vector<InvoiceLineInput> lines,
    InvoiceExtras extras, std::optional<QString> idempotencyKey, InvoiceCreateOptions options)
{
    HttpRequest request = apiRequest("POST", kInvoicesPath);
    // The final false leaves a missing note out of the body, as a new invoice has no earlier note
    // to clear.
    request.body = invoiceWriteBody(options.type, options.originalInvoiceId, partyId, date, dueDate,
                                    lines, extras, false);
    if (idempotencyKey)
        request.headers.set(kIdempotencyKeyHeader, *idempotencyKey);
    co_return invoiceOf(
        co_await sendApi(m_client, std::move(request), &InvoicingException::fromFailure));
}

QCoro::Task<Invoice> InvoiceRepository::updateInvoice(qint64 id, qint64 partyId, QDate date,
                                                      std::optional<QDate> dueDate,
                                                      std::vector<InvoiceLineInput> lines,
                                                      InvoiceExtras extras)
{
    HttpRequest request = apiRequest("PATCH", invoiceResourcePath(id));
    // The final true sends a missing note as null, so a caller that wants to keep the stored note
    // must pass it again.
    request.body =
        invoiceWriteBody(std::nullopt, std::nullopt, partyId, date, dueDate, lines, extras, true);
    co_return invoiceOf(
        co_await sendApi(m_client, std::move(request), &InvoicingException::fromFailure));
}

QCoro::Task<Invoice> InvoiceRepository::issueInvoice(qint64 id, IssueTerms terms)
{
    HttpRequest request = apiRequest("POST", invoiceResourcePath(id, QStringLiteral("/issue")));
    // With no terms to send the request keeps no body at all, unlike a cancellation without a
    // reason, which sends an empty object.
    if (std::optional<Json> body = terms.toJson())
        request.body = std::move(*body);
    co_return invoiceOf(
        co_await sendApi(m_client, std::move(request), &InvoicingException::fromFailure));
}

QCoro::Task<Invoice> InvoiceRepository::cancelInvoice(qint64 id, QString reason)
{
    Json body = Json::object();
    // The trimmed text is what is sent: "  wrong price " travels as "wrong price".
    if (const QString trimmed = reason.trimmed(); !trimmed.isEmpty())
        body["reason"] = invoiceWire(trimmed);
    HttpRequest request = apiRequest("POST", invoiceResourcePath(id, QStringLiteral("/cancel")));
    request.body = std::move(body);
    co_return invoiceOf(
        co_await sendApi(m_client, std::move(request), &InvoicingException::fromFailure));
}

QCoro::Task<> InvoiceRepository::eraseInvoice(qint64 id, QString confirmation)
{
    // People type the number with Persian digits or stray blanks; the server compares it as
    // the invoice's Latin number.
    Json body = Json::object();
    // Nothing is compared here, and an empty confirmation is sent as an empty string; the decision
    // is the server's. For example, " ۱۲ " is sent as "12".
    body["confirm_number"] = invoiceWire(toLatinDigits(confirmation.trimmed()));
    HttpRequest request = apiRequest("POST", invoiceResourcePath(id, QStringLiteral("/erase")));
    request.body = std::move(body);
    // The answer is not read: returning normally means success, and a failure arrives as an
    // exception.
    co_await sendApi(m_client, std::move(request), &InvoicingException::fromFailure);
}

QCoro::Task<> InvoiceRepository::deleteInvoice(qint64 id)
{
    HttpRequest request = apiRequest("DELETE", invoiceResourcePath(id));
    co_await sendApi(m_client, std::move(request), &InvoicingException::fromFailure);
}

QCoro::Task<std::vector<ReturnableLine>> InvoiceRepository::getReturnable(qint64 originalInvoiceId)
{
    HttpRequest request =
        apiRequest("GET", invoiceResourcePath(originalInvoiceId, QStringLiteral("/returnable")));
    const HttpResponse response =
        co_await sendApi(m_client, std::move(request), &InvoicingException::fromFailure);
    co_return json_read::listOf<ReturnableLine>(invoiceAnswerList(response), kInvoicesAnswer,
                                                "data");
}

QCoro::Task<> InvoiceRepository::removePayment(qint64 invoiceId, qint64 paymentId,
                                               std::optional<QString> idempotencyKey)
{
    HttpRequest request = apiRequest("DELETE", invoiceChildPath(invoiceId, "payments", paymentId));
    // Without a key no header is set here, so an empty value is not sent in its place.
    if (idempotencyKey)
        request.headers.set(kIdempotencyKeyHeader, *idempotencyKey);
    co_await sendApi(m_client, std::move(request), &InvoicingException::fromFailure);
}

QCoro::Task<InvoiceAttachment>
InvoiceRepository::uploadAttachment(qint64 invoiceId, QByteArray bytes, QString fileName)
{
    MultipartBody form;
    // Name and bytes are moved through the form into the request, so a large file is not
    // duplicated on the way. The name is not cleaned here, unlike a logo's.
    form.files.push_back(
        MultipartFile{QStringLiteral("file"), std::move(fileName), std::move(bytes)});
    HttpRequest request =
        apiRequest("POST", invoiceResourcePath(invoiceId, QStringLiteral("/attachments")));
    request.body = std::move(form);
    const HttpResponse response =
        co_await sendApi(m_client, std::move(request), &InvoicingException::fromFailure);
    co_return InvoiceAttachment::fromJson(invoiceAnswerObject(response));
}

QCoro::Task<QByteArray> InvoiceRepository::downloadAttachment(qint64 invoiceId, qint64 attachmentId)
{
    HttpRequest request =
        apiRequest("GET", invoiceChildPath(invoiceId, "attachments", attachmentId));
    // Has to be set before sending, since the result is taken from rawBody. An empty file comes
    // back as an empty array, not as an error.
    request.responseType = ResponseType::bytes;
    const HttpResponse response =
        co_await sendApi(m_client, std::move(request), &InvoicingException::fromFailure);
    co_return response.rawBody;
}

QCoro::Task<> InvoiceRepository::deleteAttachment(qint64 invoiceId, qint64 attachmentId)
{
    HttpRequest request =
        apiRequest("DELETE", invoiceChildPath(invoiceId, "attachments", attachmentId));
    co_await sendApi(m_client, std::move(request), &InvoicingException::fromFailure);
}

} // namespace orvane
