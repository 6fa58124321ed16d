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
    return QStringLiteral("/api/apps/") + QString::fromLatin1(QUrl::toPercentEncoding(m_appSlug)) +
           QLatin1Char('/') + QLatin1String(leaf);
}

QCoro::Task<VersionCheckResponse> VersionCheckRepository::fetch(QString platform)
{
    QueryParameters query;
    query.emplace_back(QStringLiteral("platform"), std::move(platform));
    const HttpResponse response =
        co_await sendApi(m_hub, apiRequest("GET", appPath("version-check"), std::move(query)));
    co_return VersionCheckResponse::fromJson(response.data);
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
