#pragma once

#include "announcements/announcement.h"
#include "api/api_request.h"
#include "api/hub_api_client.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <vector>

namespace orvane {

// The app's announcements on the hub API. Maps no errors: a failed request reaches the caller as
// HttpFailure, an unreadable answer as MalformedAnswer.
class AnnouncementRepository
{
public:
    AnnouncementRepository(std::shared_ptr<HubApiClient> hub, QString appSlug);

    // In the server's order, neither sorted nor limited.
    QCoro::Task<std::vector<Announcement>> fetch();
    // As fetch(), with what it would throw in the result: the start fetches them, also
    // without a server.
    QCoro::Task<ApiResult<std::vector<Announcement>>> tryFetch();

private:
    std::shared_ptr<HubApiClient> m_hub;
    QString m_appSlug;
};

} // namespace orvane
