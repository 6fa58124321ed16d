/*
 * Talks to the hub's invoice endpoints for share links and revisions. Each call builds a path from
 * the invoice id, sends it through the shared client with a function that maps a failure to an
 * exception, and, where a result is expected, reads the answer into models. The share calls all
 * use the mapper that prefers field errors, whereas the revisions call uses the plain one.
 * Parameters are taken by value because they must outlive the coroutine's suspension.
 */
#include "invoicing/invoice_share_repository.h"

#include "api/answer_data.h"
#include "api/api_request.h"
#include "api/json_read.h"
#include "invoicing/invoice_error_text.h"

#include <QUrl>

#include <stdexcept>

namespace orvane {

namespace {

QString invoiceSharesPath(qint64 invoiceId)
{
    return QStringLiteral("/api/invoices/%1/shares").arg(invoiceId);
}

// A share id from the server travels as exactly one path segment.
QString invoiceSharePath(qint64 invoiceId, const QString& shareId)
{
    // Percent-encoding also covers the separators, so an id "a/b" becomes "a%2Fb" and cannot add a
    // segment or start a query.
    return invoiceSharesPath(invoiceId) + QLatin1Char('/') +
           QString::fromLatin1(QUrl::toPercentEncoding(shareId));
}

const Json& invoiceShareData(const HttpResponse& response)
{
    // The result is a reference, so callers hold the response in a named local until they have
    // finished reading it.
    return json_read::answerData(response.data, "invoice shares answer", {.nullIsMissing = false});
}

} // namespace

InvoiceShareRepository::InvoiceShareRepository(std::shared_ptr<HubApiClient> client)
    : m_client(std::move(client))
{
}

QCoro::Task<std::vector<InvoiceShare>> InvoiceShareRepository::listShares(qint64 invoiceId)
{
    const HttpResponse response =
        co_await sendApi(m_client, apiRequest("GET", invoiceSharesPath(invoiceId)),
                         &invoicingExceptionPreferringFieldErrors);
    co_return json_read::listOf<InvoiceShare>(invoiceShareData(response), "invoice shares answer",
                                              "data");
}

QCoro::Task<InvoiceShare> InvoiceShareRepository::createShare(qint64 invoiceId, QByteArray pdf)
{
    MultipartBody body;
    // The bytes are moved into the part, since the coroutine owns its copy and has no further use
    // for it.
    body.files.push_back(
        MultipartFile{QStringLiteral("pdf"), QStringLiteral("invoice.pdf"), std::move(pdf)});
    const HttpResponse response = co_await sendApi(
        m_client, apiRequest("POST", invoiceSharesPath(invoiceId), {}, std::move(body)),
        &invoicingExceptionPreferringFieldErrors);
    // The answer describes the single new link, which the controller puts into its list without
    // fetching the list again.
    co_return InvoiceShare::fromJson(invoiceShareData(response));
}

QCoro::Task<> InvoiceShareRepository::revoke(qint64 invoiceId, QString shareId)
{
    // The answer's content is not read; finishing without an exception is the whole success
    // signal.
    co_await sendApi(m_client, apiRequest("DELETE", invoiceSharePath(invoiceId, shareId)),
                     &invoicingExceptionPreferringFieldErrors);
}

QCoro::Task<> InvoiceShareRepository::email(QString address, qint64 invoiceId, QString shareId)
{
    Json body = Json::object();
    // toStdString gives UTF-8. The address is neither trimmed nor checked here, so validation
    // belongs to the caller.
    body["email"] = address.toStdString();
    co_await sendApi(m_client,
                     apiRequest("POST",
                                invoiceSharePath(invoiceId, shareId) + QStringLiteral("/email"), {},
                                std::move(body)),
                     &invoicingExceptionPreferringFieldErrors);
}

QCoro::Task<std::vector<InvoiceRevision>> listInvoiceRevisions(std::shared_ptr<HubApiClient> client,
                                                               qint64 invoiceId)
{
    // The client is moved into the call because this coroutine needs it for one request only.
    const HttpResponse response = co_await sendApi(
        std::move(client),
        apiRequest("GET", QStringLiteral("/api/invoices/%1/revisions").arg(invoiceId)),
        &InvoicingException::fromFailure);
    co_return invoiceRevisionsFromBody(response.data);
}

} // namespace orvane
