#include "announcements/announcement_repository.h"

#include "api/answer_data.h"
#include "api/api_request.h"

#include <QUrl>

namespace orvane {

AnnouncementRepository::AnnouncementRepository(std::shared_ptr<HubApiClient> hub, QString appSlug)
    : m_hub(std::move(hub)), m_appSlug(std::move(appSlug))
{
}

QCoro::Task<std::vector<Announcement>> AnnouncementRepository::fetch()
{
    const HttpResponse response = co_await sendApi(
        m_hub,
        apiRequest("GET", QStringLiteral("/api/apps/%1/announcements")
                              .arg(QString::fromLatin1(QUrl::toPercentEncoding(m_appSlug)))));
    co_return json_read::answerList<Announcement>(response.data, "announcements answer");
}

} // namespace orvane
