/*
 * Reads a hub announcement from JSON and supplies its type label and deep-link test. Id, title,
 * body and publication time are strict, while type and deep link are lenient, so an unfamiliar
 * kind of announcement can still be listed. The deep link is kept as sent: fromJson does not apply
 * isSafeDeepLink.
 */
#include "announcements/announcement.h"

#include "api/json_read.h"
#include "api/wire_enum.h"

#include <string>

namespace orvane {

namespace {

QString requiredText(const Json& json, const char* key)
{
    return json_read::requiredText(json, "announcement", key);
}

} // namespace

constexpr auto kAnnouncementTypeWire =
    wireTable<AnnouncementType>({{AnnouncementType::feature, "feature"},
                                 {AnnouncementType::fix, "fix"},
                                 {AnnouncementType::notice, "notice"}});

AnnouncementType announcementTypeFromWire(const Json& value)
{
    return kAnnouncementTypeWire.read(value, AnnouncementType::notice);
}

QString announcementTypeLabel(AnnouncementType type)
{
    switch (type) {
    case AnnouncementType::feature:
        return QStringLiteral("ویژگی جدید");
    case AnnouncementType::fix:
        return QStringLiteral("رفع اشکال");
    case AnnouncementType::notice:
        return QStringLiteral("اطلاعیه");
    }
    // Every enumerator returns above; having no default case lets compilers warn when a new member
    // lacks a label.
    return QStringLiteral("اطلاعیه");
}

Announcement Announcement::fromJson(const Json& json)
{
    json_read::requireObject(json, "announcement");
    Announcement announcement;
    announcement.id = requiredText(json, "id");
    const auto type = json.find("type");
    // A missing key is passed on as a null value, which yields notice just as an unknown text
    // does.
    announcement.type = announcementTypeFromWire(type == json.end() ? Json() : *type);
    announcement.title = requiredText(json, "title");
    announcement.body = requiredText(json, "body_fa");
    announcement.deepLink = json_read::textIfText(json_read::present(json, "deep_link"));
    const auto published = UtcTime::parse(requiredText(json, "published_at"));
    if (!published)
        throw MalformedAnswer("announcement: published_at is not a date-time");
    announcement.publishedAt = *published;
    return announcement;
}

bool isSafeDeepLink(const std::optional<QString>& deepLink)
{
    // "/news/3" passes, while "news/3" and "//host/news" do not: a leading "//" makes a URL
    // reference name a host.
    return deepLink && deepLink->startsWith(QLatin1Char('/')) &&
           !deepLink->startsWith(QStringLiteral("//"));
}

} // namespace orvane
