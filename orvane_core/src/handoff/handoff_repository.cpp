#include "handoff/handoff_repository.h"

#include "api/api_request.h"
#include "api/connection_status.h"
#include "api/json_read.h"

#include <QUrl>

namespace orvane {

namespace {

// Codes and claim ids come from the server or a scanned image: one path segment, never more.
// "." and ".." are refused before anything is sent: the URL would read them as steps of the
// path (encoding does not help, "%2E" is decoded back), so ".." would reach another endpoint.
QString segment(const QString& text)
{
    if (text.isEmpty() || text == u"." || text == u"..")
        throw HandoffException(hubNoAnswerText());
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

// The answer's body; an empty one reads as an empty object.
QCoro::Task<Json> handoffExchange(std::shared_ptr<HubApiClient> hub, const char* method,
                                  QString path, HttpBody body = {})
{
    HttpResponse response =
        co_await sendApi(std::move(hub), apiRequest(method, std::move(path), {}, std::move(body)),
                         &HandoffException::fromFailure);
    co_return response.data->is_null() ? Json::object() : std::move(*response.data);
}

} // namespace

HandoffRepository::HandoffRepository(std::shared_ptr<HubApiClient> hub, QString appSlug)
    : m_hub(std::move(hub)), m_appSlug(std::move(appSlug))
{
}

QCoro::Task<DeviceSeen> HandoffRepository::reportDevice(QString platform)
{
    Json body = Json::object();
    body["platform"] = platform.toStdString();
    const Json answer = co_await handoffExchange(
        m_hub, "POST", QStringLiteral("/api/apps/%1/device-seen").arg(segment(m_appSlug)),
        std::move(body));
    co_return DeviceSeen::fromJson(answer);
}

QCoro::Task<QrCreated> HandoffRepository::createQr()
{
    co_return QrCreated::fromJson(
        co_await handoffExchange(m_hub, "POST", QStringLiteral("/api/auth/qr")));
}

QCoro::Task<QrStatus> HandoffRepository::qrStatus(QString code)
{
    co_return QrStatus::fromJson(
        co_await handoffExchange(m_hub, "GET", QStringLiteral("/api/auth/qr/") + segment(code)));
}

QCoro::Task<> HandoffRepository::qrApprove(QString code)
{
    co_await handoffExchange(m_hub, "POST",
                             QStringLiteral("/api/auth/qr/%1/approve").arg(segment(code)));
}

QCoro::Task<> HandoffRepository::qrDeny(QString code)
{
    co_await handoffExchange(m_hub, "POST",
                             QStringLiteral("/api/auth/qr/%1/deny").arg(segment(code)));
}

QCoro::Task<QString> HandoffRepository::qrClaim(QString code, QString device)
{
    Json body = Json::object();
    body["code"] = code.toStdString();
    body["device"] = device.toStdString();
    const Json answer = co_await handoffExchange(
        m_hub, "POST", QStringLiteral("/api/auth/qr/claim"), std::move(body));
    co_return json_read::requiredText(answer, "claim answer", "claim");
}

QCoro::Task<QrPoll> HandoffRepository::qrPoll(QString claim)
{
    co_return QrPoll::fromJson(co_await handoffExchange(
        m_hub, "GET", QStringLiteral("/api/auth/qr/claims/") + segment(claim)));
}

QCoro::Task<std::optional<QString>> HandoffRepository::sendLink(bool sms)
{
    // Without SMS the body is an empty object, never an absent body.
    Json body = Json::object();
    if (sms)
        body["channel"] = "sms";
    const Json answer = co_await handoffExchange(
        m_hub, "POST", QStringLiteral("/api/apps/%1/send-link").arg(segment(m_appSlug)),
        std::move(body));
    co_return json_read::textIfText(json_read::present(answer, "channel"));
}

} // namespace orvane
