/*
 * Calls the tax-system endpoints through the shared API client: each method builds a request,
 * sends it by way of sendMudian and parses the answer. Reading or changing settings, checking the
 * connection, uploading a certificate and creating a key all go through settingsRequest, so each
 * returns the settings parsed from its own answer. mudianRequestFailure is handed to sendApi to
 * word failures for these screens. The repository keeps only the client and caches no answers.
 */
#include "mudian/mudian_repository.h"

#include "api/answer_data.h"
#include "api/api_request.h"
#include "api/connection_status.h"
#include "api/error_body.h"
#include "api/json_read.h"
#include "foundation/invoicing_exception.h"

namespace orvane {

namespace {

const QString kSettingsPath = QStringLiteral("/api/settings/mudian");
constexpr const char* kAnswer = "tax-system answer";
// The tax-system screens give the short connection text, without the general one's note on
// typed data.
const QString kNoAnswerText =
    QStringLiteral("اتصال به سرور برقرار نشد. اینترنت را بررسی کنید و دوباره تلاش کنید.");

} // namespace

InvoicingException mudianRequestFailure(const HttpFailure& failure)
{
    const ErrorBody body = readErrorBody(failure);
    // A field error comes first because it is more specific than the general message. The pointer
    // stays null when the field errors are missing or empty.
    if (const Json* first =
            body.fieldErrors && !body.fieldErrors->empty() ? body.firstFieldItem() : nullptr)
        return InvoicingException(errorTextOf(*first), answerStatusOf(failure));
    // With no response there is no status to attach, so the exception carries the text alone.
    if (!failure.response())
        return InvoicingException(kNoAnswerText);
    return InvoicingException(body.message.value_or(genericFallbackText()),
                              answerStatusOf(failure));
}

namespace {

QCoro::Task<HttpResponse> sendMudian(std::shared_ptr<HubApiClient> client, HttpRequest request)
{
    return sendApi(std::move(client), std::move(request), &mudianRequestFailure);
}

// The returned reference may point into `response`, so the response must outlive its use. Callers
// hold it in a local variable while parsing.
const Json& dataOf(const HttpResponse& response)
{
    return json_read::answerData(response.data, kAnswer,
                                 {.shape = json_read::AnswerDataRules::Shape::object});
}

// The parameters are taken by value so that the coroutine owns them; references to the caller's
// temporaries could dangle once it suspends.
QCoro::Task<MudianSettings> settingsRequest(std::shared_ptr<HubApiClient> client,
                                            HttpRequest request)
{
    const HttpResponse response = co_await sendMudian(std::move(client), std::move(request));
    co_return MudianSettings::fromJson(dataOf(response));
}

} // namespace

MudianRepository::MudianRepository(std::shared_ptr<HubApiClient> client)
    : m_client(std::move(client))
{
}

QCoro::Task<MudianSettings> MudianRepository::getSettings()
{
    return settingsRequest(m_client, apiRequest("GET", kSettingsPath));
}

QCoro::Task<MudianSettings> MudianRepository::updateSettings(std::optional<bool> enabled,
                                                             std::optional<QString> mode,
                                                             std::optional<QString> fiscalId,
                                                             std::optional<QString> economicCode)
{
    // A field that is not given is left out, not sent as null: passing only `enabled` as true
    // sends {"enabled": true}. An empty string counts as given and is sent.
    Json body = Json::object();
    if (enabled)
        body["enabled"] = *enabled;
    if (mode)
        body["mode"] = mode->toStdString();
    if (fiscalId)
        body["fiscal_id"] = fiscalId->toStdString();
    if (economicCode)
        body["economic_code"] = economicCode->toStdString();
    return settingsRequest(m_client, apiRequest("PATCH", kSettingsPath, {}, std::move(body)));
}

QCoro::Task<MudianSettings> MudianRepository::checkConnection()
{
    return settingsRequest(m_client, apiRequest("POST", kSettingsPath + QStringLiteral("/check")));
}

QCoro::Task<MudianSettings> MudianRepository::uploadCertificate(std::optional<QString> certificate,
                                                                bool selfSigned)
{
    Json body = Json::object();
    if (certificate)
        body["certificate"] = certificate->toStdString();
    // Sent only when true; false leaves the key out. With no certificate either, the body is an
    // empty object.
    if (selfSigned)
        body["self_signed"] = true;
    return settingsRequest(
        m_client,
        apiRequest("POST", kSettingsPath + QStringLiteral("/certificate"), {}, std::move(body)));
}

QCoro::Task<MudianSettings> MudianRepository::createKey(QString nationalId,
                                                        QString organizationName, bool replace)
{
    Json body = Json::object();
    body["organization_name"] = organizationName.toStdString();
    body["national_id"] = nationalId.toStdString();
    // As with `self_signed`, the key is absent unless replacing was asked for.
    if (replace)
        body["replace"] = true;
    return settingsRequest(
        m_client, apiRequest("POST", kSettingsPath + QStringLiteral("/key"), {}, std::move(body)));
}

QCoro::Task<MudianInvoiceInfo> MudianRepository::sendInvoice(qint64 invoiceId)
{
    // `m_client` is copied before the wait and nothing after it touches `this`. Keep it so, as the
    // repository may be rebuilt while a request is running.
    const HttpResponse response = co_await sendMudian(
        m_client,
        apiRequest("POST", QStringLiteral("/api/invoices/%1/mudian/send").arg(invoiceId)));
    // The invoice's record sits one level down, under "mudian" inside the data object, and is
    // required there.
    co_return MudianInvoiceInfo::fromJson(
        json_read::requiredObject(dataOf(response), kAnswer, "mudian"));
}

QCoro::Task<QString> MudianRepository::sendAll()
{
    const HttpResponse response =
        co_await sendMudian(m_client, apiRequest("POST", QStringLiteral("/api/mudian/send-all")));
    // The message is read from the top level of the answer, so dataOf is not used here. The answer
    // must still be an object, but the message may be missing and then gets a fixed text.
    json_read::requireObject(response.data, kAnswer);
    co_return json_read::optionalText(response.data, kAnswer, "message")
        .value_or(QStringLiteral("ارسال شروع شد."));
}

QCoro::Task<MudianOverview> MudianRepository::getOverview()
{
    const HttpResponse response =
        co_await sendMudian(m_client, apiRequest("GET", QStringLiteral("/api/mudian/overview")));
    co_return MudianOverview::fromJson(dataOf(response));
}

} // namespace orvane
