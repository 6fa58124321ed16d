/*
 * Asks the hub about one app's releases and turns the answers into typed values. tryFetch() makes
 * the version request and keeps a failure as a value, fetch() wraps it and throws that failure,
 * and fetchDownloads() lets failures through as exceptions.
 */
#include "version/version_check_repository.h"

#include "api/api_request.h"

#include <QUrl>

namespace orvane {

VersionCheckRepository::VersionCheckRepository(std::shared_ptr<HubApiClient> hub, QString appSlug)
    : m_hub(std::move(hub)), m_appSlug(std::move(appSlug))
{
}

QString VersionCheckRepository::appPath(const char* leaf) const
{
    // The slug is encoded so that a space or slash in it cannot change the path: "my app" gives
    // "/api/apps/my%20app/" and then the leaf. The encoded text is plain ASCII, so fromLatin1
    // loses nothing.
    return QStringLiteral("/api/apps/") + QString::fromLatin1(QUrl::toPercentEncoding(m_appSlug)) +
           QLatin1Char('/') + QLatin1String(leaf);
}

QCoro::Task<VersionCheckResponse> VersionCheckRepository::fetch(QString platform)
{
    ApiResult<VersionCheckResponse> result = co_await tryFetch(std::move(platform));
    if (result.failure)
        std::rethrow_exception(result.failure);
    // The value may be taken here because tryFetch() sets it whenever it leaves the failure empty.
    co_return std::move(*result.value);
}

QCoro::Task<ApiResult<VersionCheckResponse>> VersionCheckRepository::tryFetch(QString platform)
{
    QueryParameters query;
    query.emplace_back(QStringLiteral("platform"), std::move(platform));
    const ApiResult<HttpResponse> answer =
        co_await trySendApi(m_hub, apiRequest("GET", appPath("version-check"), std::move(query)));
    ApiResult<VersionCheckResponse> result;
    if (answer.failure) {
        result.failure = answer.failure;
        co_return result;
    }
    // Reading the body can throw too, and that must end in the result like a failed request does.
    try {
        result.value = VersionCheckResponse::fromJson(answer.value->data);
    } catch (...) {
        result.failure = std::current_exception();
    }
    co_return result;
}

QCoro::Task<AppDownloads> VersionCheckRepository::fetchDownloads()
{
    const HttpResponse response = co_await sendApi(m_hub, apiRequest("GET", appPath("downloads")));
    co_return AppDownloads::fromJson(response.data);
}

AppDownloads VersionCheckRepository::fallbackDownloads() const
{
    return AppDownloads::fallback(m_hub->baseUrl(), m_appSlug);
}

} // namespace orvane
