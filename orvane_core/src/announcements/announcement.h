#pragma once

#include "announcements/utc_time.h"
#include "api/json_read.h"

#include <QString>

#include <optional>

namespace orvane {

// "feature" and "fix" on the wire; any other value, or none, is a notice.
enum class AnnouncementType { feature, fix, notice };

AnnouncementType announcementTypeFromWire(const Json& value);
// The Persian label shown with the type.
QString announcementTypeLabel(AnnouncementType type);

// One announcement of the app, as the hub lists it.
struct Announcement
{
    QString id;
    AnnouncementType type = AnnouncementType::notice;
    QString title;
    QString body; // Markdown
    std::optional<QString> deepLink;
    UtcTime publishedAt;

    // Throws MalformedAnswer when a required key (id, title, body_fa, published_at) is
    // missing or of another type, or published_at is no ISO-8601 date-time. An id must be a
    // JSON string; a deep link of another type counts as none.
    static Announcement fromJson(const Json& json);

    friend bool operator==(const Announcement&, const Announcement&) = default;
};

// An in-app route: present, starting with "/" and not with "//". Anything else is ignored.
bool isSafeDeepLink(const std::optional<QString>& deepLink);

} // namespace orvane
