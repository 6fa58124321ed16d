#pragma once

// The announcements of the app, newest as the hub orders them: opening the page refreshes them
// and marks them seen, while the ones that were new on arrival keep their tag until it closes.

#include "announcements/announcements_state.h"
#include "platform/providers/providers.h"
#include "widgets/kit/detail_page.h"
#include "widgets/soft_card.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <optional>

class QVBoxLayout;

namespace orvane {

// What the page's body shows for the state and whether a load runs.
enum class WhatsNewBody { progress, empty, error, list };
WhatsNewBody whatsNewBodyFor(const AnnouncementsState& state, bool loading);

// The icon and colour of a type, in the current theme.
QString announcementTypeIcon(AnnouncementType type);
QColor announcementTypeColor(AnnouncementType type);

// One announcement: its type, the "new" tag, the date, the title, the body and, for a usable
// in-app link, "مشاهده" and a tap that opens it.
class AnnouncementCard : public SoftCard
{
    Q_OBJECT

public:
    static QString keyFor(const QString& id) { return QStringLiteral("announcement-") + id; }
    static inline const QString kNewTagKey = QStringLiteral("announcement-new-tag");
    static inline const QString kOpenLineKey = QStringLiteral("announcement-open");
    static inline const QString kDateKey = QStringLiteral("announcement-date");

    AnnouncementCard(ProviderContainer& container, const Announcement& announcement, bool isNew,
                     QWidget* parent = nullptr);
};

class WhatsNewPage : public DetailPage
{
    Q_OBJECT

public:
    static inline const QString kTitle = QStringLiteral("تازه‌ها");
    static inline const QString kListKey = QStringLiteral("whats-new-list");
    static inline const QString kEmptyText = QStringLiteral(
        "فعلاً خبر تازه‌ای نداریم. وقتی ویژگی یا اصلاح جدیدی اضافه شود، اینجا می‌بینید.");
    static inline const QString kErrorText = QStringLiteral(
        "دریافت تازه‌ها انجام نشد. اتصال اینترنت را بررسی کنید.");

    explicit WhatsNewPage(ProviderContainer& container, QWidget* parent = nullptr);

    WhatsNewBody shownBody() const { return m_shown; }
    bool isLoading() const { return m_loading; }
    // Refreshes, takes the last-seen moment as this visit's, then marks everything seen. F5 and
    // the error view's retry run it again.
    void reload();

private:
    QCoro::Task<> load();
    void render() override;
    void fillList(const AnnouncementsState& state);

    Subscription m_subscription;
    QWidget* m_progress = nullptr;
    QWidget* m_empty = nullptr;
    QWidget* m_error = nullptr;
    QWidget* m_list = nullptr;
    QVBoxLayout* m_cards = nullptr;
    WhatsNewBody m_shown = WhatsNewBody::progress;
    bool m_loading = true;
    bool m_running = false;
    // The last-seen moment when this visit's first load ended: what was published after it
    // carries the tag while the page stays open.
    std::optional<UtcTime> m_seenBefore;
};

} // namespace orvane
