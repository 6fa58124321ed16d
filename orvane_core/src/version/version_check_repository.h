#pragma once

#include "api/api_request.h"
#include "api/hub_api_client.h"
#include "version/app_downloads.h"
#include "version/version_check_response.h"

#include <QCoro/QCoroTask>

#include <memory>

namespace orvane {

// The app's releases on the hub API. Maps no errors: a failed request reaches the caller as
// HttpFailure, an empty or unreadable answer as MalformedAnswer.
class VersionCheckRepository
{
public:
    VersionCheckRepository(std::shared_ptr<HubApiClient> hub, QString appSlug);

    // The newest release for a hub platform name (see hubPlatformFor).
    QCoro::Task<VersionCheckResponse> fetch(QString platform);
    // As fetch(), with what it would throw in the result: the start checks, also without a
    // server.
    QCoro::Task<ApiResult<VersionCheckResponse>> tryFetch(QString platform);
    QCoro::Task<AppDownloads> fetchDownloads();
    // Links derived from the hub's base URL, without a request.
    AppDownloads fallbackDownloads() const;

private:
    QString appPath(const char* leaf) const;

    std::shared_ptr<HubApiClient> m_hub;
    QString m_appSlug;
};

} // namespace orvane
