/*
 * Turns the letterhead's reads and writes into requests through sendApi and the answers into
 * values. The calls that answer a profile share one reader and one failure converter. Fetching the
 * logo goes its own way: it asks for raw bytes and sorts its failures itself, because a missing
 * logo is a normal result there.
 */
#include "invoicing/invoice_profile_repository.h"

#include "api/answer_data.h"
#include "api/api_request.h"
#include "api/connection_status.h"
#include "api/json_read.h"
#include "invoicing/invoice_error_text.h"

#include <stdexcept>

namespace orvane {

namespace {

const QString kInvoiceProfilePath = QStringLiteral("/api/settings/invoice-profile");
const QString kInvoiceLogoPath = QStringLiteral("/api/settings/invoice-profile/logo");

InvoiceProfile invoiceProfileOf(const HttpResponse& response)
{
    return InvoiceProfile::fromJson(
        json_read::answerData(response.data, "invoice profile answer", {.nullIsMissing = false}));
}

} // namespace

InvoiceProfileRepository::InvoiceProfileRepository(std::shared_ptr<HubApiClient> client)
    : m_client(std::move(client))
{
}

QString InvoiceProfileRepository::uploadFileName(const QString& fileName)
{
    // lastIndexOf gives -1 for a missing separator, so +1 then keeps the whole name. For
    // "C:\pics/a.png" the indexes are 7 and 2, and mid(8) leaves "a.png". A name ending in a
    // separator leaves nothing and becomes "logo".
    QString name = fileName.mid(
        qMax(fileName.lastIndexOf(QLatin1Char('/')), fileName.lastIndexOf(QLatin1Char('\\'))) + 1);
    // Control characters go before the trim; otherwise blanks behind a leading one would survive.
    name.removeIf([](QChar c) { return c.category() == QChar::Other_Control; });
    name = name.trimmed();
    return name.isEmpty() ? QStringLiteral("logo") : name;
}

QCoro::Task<InvoiceProfile> InvoiceProfileRepository::getProfile()
{
    const HttpResponse response = co_await sendApi(m_client, apiRequest("GET", kInvoiceProfilePath),
                                                   &invoicingExceptionPreferringFieldErrors);
    co_return invoiceProfileOf(response);
}

QCoro::Task<InvoiceProfile> InvoiceProfileRepository::updateProfile(InvoiceProfile profile)
{
    const HttpResponse response =
        co_await sendApi(m_client, apiRequest("PATCH", kInvoiceProfilePath, {}, profile.toJson()),
                         &invoicingExceptionPreferringFieldErrors);
    co_return invoiceProfileOf(response);
}

QCoro::Task<std::optional<QByteArray>> InvoiceProfileRepository::fetchLogo()
{
    HttpRequest request = apiRequest("GET", kInvoiceLogoPath);
    request.responseType = ResponseType::bytes;
    HttpResponse response;
    try {
        // Sent without a converter, so the HttpFailure arrives here with its status still
        // readable.
        response = co_await sendApi(m_client, std::move(request));
    } catch (const HttpFailure& failure) {
        // A failure may carry no response, so the pointer is tested before the status; such a
        // failure goes on to the throw below.
        if (failure.response() && failure.response()->status == 404)
            co_return std::nullopt;
        // The body was asked for as bytes, so it is never read for a message.
        throw InvoicingException(apiFallbackMessage(failure));
    }
    // With this check a returned value is never an empty array, and callers need only test whether
    // there is one.
    if (response.rawBody.isEmpty())
        co_return std::nullopt;
    co_return response.rawBody;
}

QCoro::Task<InvoiceProfile> InvoiceProfileRepository::uploadLogo(QByteArray bytes, QString fileName)
{
    // The picked name is cleaned at this last step, so callers can pass it as it came.
    MultipartBody body;
    body.files.push_back(
        MultipartFile{QStringLiteral("logo"), uploadFileName(fileName), std::move(bytes)});
    const HttpResponse response =
        co_await sendApi(m_client, apiRequest("POST", kInvoiceLogoPath, {}, std::move(body)),
                         &invoicingExceptionPreferringFieldErrors);
    co_return invoiceProfileOf(response);
}

QCoro::Task<InvoiceProfile> InvoiceProfileRepository::deleteLogo()
{
    const HttpResponse response = co_await sendApi(m_client, apiRequest("DELETE", kInvoiceLogoPath),
                                                   &invoicingExceptionPreferringFieldErrors);
    co_return invoiceProfileOf(response);
}

} // namespace orvane
