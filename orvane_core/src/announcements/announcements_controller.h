#pragma once

#include "announcements/announcements_state.h"
#include "platform/providers/providers.h"

#include <QCoro/QCoroTask>

namespace orvane {

// The app's announcements and how far the user has read them; the last-seen moment is kept on
// the device only.
class AnnouncementsController : public Notifier<AnnouncementsState>
{
public:
    static inline const QString kLastSeenKey = QStringLiteral("announcements_last_seen");

    // The empty state; loads nothing.
    AnnouncementsState build(Ref& ref) override;

    // Fetches the list again. Never fails: a failed fetch keeps the list and sets `failed`.
    QCoro::Task<> refresh();
    // Moves the last-seen moment to the first announcement's publication, then stores it (a
    // failed write is ignored). Nothing when the list is empty or nothing is unread.
    QCoro::Task<> markAllSeen();

private:
    // The stored moment; without a readable one, now, stored without waiting, so a fresh
    // installation counts every earlier announcement as seen.
    UtcTime readLastSeen();
};

} // namespace orvane
