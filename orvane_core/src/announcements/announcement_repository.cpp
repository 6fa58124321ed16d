#include "announcements/announcement_repository.h"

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
    const Json& body = response.data;
    const auto data = body.is_object() ? body.find("data") : body.end();
    if (!body.is_object() || data == body.end() || !data->is_array())
        throw MalformedAnswer("announcements: the answer has no data list");
    std::vector<Announcement> announcements;
    announcements.reserve(data->size());
    for (const Json& item : *data)
        announcements.push_back(Announcement::fromJson(item));
    co_return announcements;
}

} // namespace orvane
