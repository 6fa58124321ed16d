#pragma once

// The announcements of the app, newest as the hub orders them: opening the page refreshes them
// and marks them seen, while the ones that were new on arrival keep their tag until it closes.

#include "announcements/announcements_state.h"
#include "features/announcements/announcement_rows.h"
#include "platform/providers/providers.h"
#include "widgets/kit/detail_page.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <optional>

namespace orvane {

class PagedListView;

// What the page's body shows for the state and whether a load runs.
enum class WhatsNewBody { progress, empty, error, list };
WhatsNewBody whatsNewBodyFor(const AnnouncementsState& state, bool loading);

// The icon and colour of a type, in the current theme.
QString announcementTypeIcon(AnnouncementType type);
QColor announcementTypeColor(AnnouncementType type);

class WhatsNewPage : public DetailPage
{
    Q_OBJECT

public:
    static inline const QString kTitle = QStringLiteral("تازه‌ها");
    static inline const QString kListKey = QStringLiteral("whats-new-list");
    static inline const QString kRowsKey = QStringLiteral("whats-new-rows");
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
    void open(const QModelIndex& index);
    void render() override;
    void fillList(const AnnouncementsState& state);

    Subscription m_subscription;
    QWidget* m_progress = nullptr;
    QWidget* m_empty = nullptr;
    QWidget* m_error = nullptr;
    QWidget* m_list = nullptr;
    PagedListView* m_rowsView = nullptr;
    AnnouncementRowDelegate::Model* m_rows = nullptr;
    AnnouncementRowDelegate* m_delegate = nullptr;
    WhatsNewBody m_shown = WhatsNewBody::progress;
    bool m_loading = true;
    bool m_running = false;
    // The last-seen moment when this visit's first load ended: what was published after it
    // carries the tag while the page stays open.
    std::optional<UtcTime> m_seenBefore;
};

} // namespace orvane
