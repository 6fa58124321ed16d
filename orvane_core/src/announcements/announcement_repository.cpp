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
    const Json& data = json_read::answerData(response.data, "announcements answer",
                                             {.shape = json_read::AnswerDataRules::Shape::list});
    std::vector<Announcement> announcements;
    announcements.reserve(data.size());
    for (const Json& item : data)
        announcements.push_back(Announcement::fromJson(item));
    co_return announcements;
}

} // namespace orvane
