#pragma once

#include "announcements/announcement.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace orvane {

// The announcements in the server's order and the moment up to which the user has seen them.
struct AnnouncementsState
{
    std::vector<Announcement> announcements;
    std::optional<UtcTime> lastSeen;
    bool loaded = false; // some fetch has succeeded
    bool failed = false; // the latest fetch failed

    // Published strictly after the last-seen time; nothing is unread without one.
    bool isUnread(const Announcement& announcement) const
    {
        return lastSeen && announcement.publishedAt > *lastSeen;
    }

    int unreadCount() const
    {
        return static_cast<int>(std::count_if(announcements.begin(), announcements.end(),
                                              [this](const auto& a) { return isUnread(a); }));
    }

    // The list and `loaded` kept; `failed` kept unless given.
    AnnouncementsState withLastSeen(std::optional<UtcTime> seen,
                                    std::optional<bool> failedNow = std::nullopt) const
    {
        AnnouncementsState copy = *this;
        copy.lastSeen = seen;
        if (failedNow)
            copy.failed = *failedNow;
        return copy;
    }

    friend bool operator==(const AnnouncementsState&, const AnnouncementsState&) = default;
};

} // namespace orvane
