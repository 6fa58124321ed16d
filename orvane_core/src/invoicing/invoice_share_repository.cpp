#include "invoicing/invoice_share_repository.h"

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
    return invoiceSharesPath(invoiceId) + QLatin1Char('/') +
           QString::fromLatin1(QUrl::toPercentEncoding(shareId));
}

const Json& invoiceShareData(const HttpResponse& response)
{
    const Json& body = response.data;
    if (!body.is_object() || !body.contains("data"))
        throw std::invalid_argument("invoice shares: the answer has no data");
    return body.at("data");
}

} // namespace

InvoiceShareRepository::InvoiceShareRepository(std::shared_ptr<HubApiClient> client)
    : m_client(std::move(client))
{
}

QCoro::Task<std::vector<InvoiceShare>> InvoiceShareRepository::listShares(qint64 invoiceId)
{
    const std::shared_ptr<HubApiClient> client = m_client;
    HttpResponse response;
    try {
        response = co_await client->http().get(invoiceSharesPath(invoiceId));
    } catch (const HttpFailure& failure) {
        throw invoicingExceptionPreferringFieldErrors(failure);
    }
    const Json& data = invoiceShareData(response);
    if (!data.is_array())
        throw std::invalid_argument("invoice shares: data is not a list");
    std::vector<InvoiceShare> shares;
    shares.reserve(data.size());
    for (const Json& share : data)
        shares.push_back(InvoiceShare::fromJson(share));
    co_return shares;
}

QCoro::Task<InvoiceShare> InvoiceShareRepository::createShare(qint64 invoiceId, QByteArray pdf)
{
    const std::shared_ptr<HubApiClient> client = m_client;
    MultipartBody body;
    body.files.push_back(
        MultipartFile{QStringLiteral("pdf"), QStringLiteral("invoice.pdf"), std::move(pdf)});
    HttpResponse response;
    try {
        response = co_await client->http().post(invoiceSharesPath(invoiceId), std::move(body));
    } catch (const HttpFailure& failure) {
        throw invoicingExceptionPreferringFieldErrors(failure);
    }
    co_return InvoiceShare::fromJson(invoiceShareData(response));
}

QCoro::Task<> InvoiceShareRepository::revoke(qint64 invoiceId, QString shareId)
{
    const std::shared_ptr<HubApiClient> client = m_client;
    try {
        co_await client->http().del(invoiceSharePath(invoiceId, shareId));
    } catch (const HttpFailure& failure) {
        throw invoicingExceptionPreferringFieldErrors(failure);
    }
}

QCoro::Task<> InvoiceShareRepository::email(QString address, qint64 invoiceId, QString shareId)
{
    const std::shared_ptr<HubApiClient> client = m_client;
    Json body = Json::object();
    body["email"] = address.toStdString();
    try {
        co_await client->http().post(
            invoiceSharePath(invoiceId, shareId) + QStringLiteral("/email"), std::move(body));
    } catch (const HttpFailure& failure) {
        throw invoicingExceptionPreferringFieldErrors(failure);
    }
}

QCoro::Task<std::vector<InvoiceRevision>> listInvoiceRevisions(std::shared_ptr<HubApiClient> client,
                                                               qint64 invoiceId)
{
    HttpResponse response;
    try {
        response = co_await client->http().get(
            QStringLiteral("/api/invoices/%1/revisions").arg(invoiceId));
    } catch (const HttpFailure& failure) {
        throw InvoicingException::fromFailure(failure);
    }
    co_return invoiceRevisionsFromBody(response.data);
}

} // namespace orvane
