/*
 * Fetches the app's announcements from the hub. tryFetch does the work and puts request and
 * parsing failures into its result; fetch awaits it and throws the stored failure instead. A
 * result without a failure holds a value, and fetch relies on that when it dereferences.
 */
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
    ApiResult<std::vector<Announcement>> result = co_await tryFetch();
    if (result.failure)
        std::rethrow_exception(result.failure);
    co_return std::move(*result.value);
}

QCoro::Task<ApiResult<std::vector<Announcement>>> AnnouncementRepository::tryFetch()
{
    // The slug is percent-encoded so that it stays one path segment: "a/b" becomes "a%2Fb".
    const ApiResult<HttpResponse> answer = co_await trySendApi(
        m_hub,
        apiRequest("GET", QStringLiteral("/api/apps/%1/announcements")
                              .arg(QString::fromLatin1(QUrl::toPercentEncoding(m_appSlug)))));
    ApiResult<std::vector<Announcement>> result;
    if (answer.failure) {
        // Returning here matters, as the code below dereferences the answer's value.
        result.failure = answer.failure;
        co_return result;
    }
    try {
        result.value =
            json_read::answerList<Announcement>(answer.value->data, "announcements answer");
    } catch (...) {
        result.failure = std::current_exception();
    }
    co_return result;
}

} // namespace orvane
