/*
 * Keeps four faces (spinner, empty text, error, list) and shows one of them for the announcements
 * state and the loading flag. The constructor builds the faces and queues the first reload(),
 * which runs load() detached: refresh through the controller, take the last-seen moment, render,
 * then mark everything seen. Provider changes and load() both end in render(), which reads the
 * state itself, asks whatsNewBodyFor() for the face and fills the row model when that is the list.
 * The last-seen moment has to be read before markAllSeen(), because fillList() compares publishing
 * times with it.
 */
#include "features/announcements/whats_new_page.h"

#include "announcements/announcements_controller.h"
#include "announcements/announcements_providers.h"
#include "platform/async/guarded.h"
#include "platform/router/router.h"
#include "platform/ui/detached.h"
#include "widgets/empty_state_view.h"
#include "widgets/error_state_view.h"
#include "widgets/kit/event_hook.h"
#include "widgets/orvane_markdown.h"
#include "widgets/orvane_sub_page_app_bar.h"
#include "widgets/paged_list_view.h"
#include "widgets/progress_spinner.h"
#include "widgets/responsive_layout.h"
#include "widgets/router_entry.h"
#include "widgets/theme_application.h"

#include <QEvent>
#include <QScrollArea>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

namespace orvane {

// The order of the checks is the rule. Rows already held win, so a running or failed refresh
// leaves the list up; without rows a running load beats an earlier failure, so a retry shows the
// spinner. With no rows, no load running, and both failed and loaded set, the result is empty, not
// error.
WhatsNewBody whatsNewBodyFor(const AnnouncementsState& state, bool loading)
{
    if (!state.announcements.empty())
        return WhatsNewBody::list;
    if (loading)
        return WhatsNewBody::progress;
    // A failure only matters while nothing was ever fetched.
    if (state.failed && !state.loaded)
        return WhatsNewBody::error;
    return WhatsNewBody::empty;
}

QString announcementTypeIcon(AnnouncementType type)
{
    switch (type) {
    case AnnouncementType::feature:
        return QStringLiteral("auto_awesome_outlined");
    case AnnouncementType::fix:
        return QStringLiteral("build_circle_outlined");
    case AnnouncementType::notice:
        break;
    }
    return QStringLiteral("campaign_outlined");
}

QColor announcementTypeColor(AnnouncementType type)
{
    const OrvaneColorScheme& scheme = currentOrvaneTheme().scheme;
    switch (type) {
    case AnnouncementType::feature:
        return scheme.primary;
    case AnnouncementType::fix:
        // A scheme may come without a tertiary colour; a fix then shares the secondary colour with
        // a notice.
        return scheme.tertiary.isValid() ? scheme.tertiary : scheme.secondary;
    case AnnouncementType::notice:
        break;
    }
    return scheme.secondary;
}

WhatsNewPage::WhatsNewPage(ProviderContainer& container, QWidget* parent)
    : DetailPage(container, kTitle, parent)
{
    m_progress = keepFace(spinnerFace());
    m_empty = keepFace(new EmptyStateView(QStringLiteral("notifications_none_outlined"), kEmptyText,
                                          std::nullopt, {}));
    m_error = keepFace(new ErrorStateView(kErrorText, [this] { reload(); }));

    QScrollArea* scroll =
        keepFace(columnFace(kListKey, kPageColumnWidth, QMargins(16, 16, 16, 16), 12));
    // Scrollable even when short, so a refresh from the list itself always has room.
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QVBoxLayout* column = faceColumn(scroll);
    // Only the announcements in view are painted; the page around them scrolls.
    m_rowsView = new PagedListView(scroll->widget());
    m_rowsView->setObjectName(kRowsKey);
    m_rowsView->setAccessibleName(kTitle);
    m_rowsView->setFitsRows(true);
    m_rows = AnnouncementRowDelegate::makeModel(m_rowsView);
    m_rowsView->setModel(m_rows);
    m_delegate = AnnouncementRowDelegate::make(*m_rows, m_rowsView);
    m_rowsView->setItemDelegate(m_delegate);
    connect(m_rowsView, &PagedListView::rowChosen, this,
            [this](const QModelIndex& index) { open(index); });
    connect(m_rowsView, &PagedListView::buttonPressed, this,
            [this](const QModelIndex&, const QString& name, const QRect&) {
                // The target travels in the button's name: "link:/orders" loses its five-character
                // prefix and "/orders" is opened. Buttons with other names are ignored.
                if (name.startsWith(AnnouncementRowDelegate::kLinkPrefix))
                    openMarkdownLink(m_container,
                                     name.mid(AnnouncementRowDelegate::kLinkPrefix.size()));
            });
    column->addWidget(m_rowsView);
    column->addStretch(1);
    m_list = scroll;

    // The desktop's pull-to-refresh.
    setReload([this] { reload(); });

    // The state handed to the callback is ignored, since render() reads the provider itself; calls
    // from here and from load() thus take the same path.
    m_subscription =
        m_container.listen(announcementsControllerProvider,
                           [this](const auto&, const AnnouncementsState&) { render(); });
    // m_loading starts out true, so a page without stored announcements begins with the spinner
    // and not with the empty text.
    render();
    // Queued, so whoever made the page has it in place before the first load starts.
    QTimer::singleShot(0, this, [this] { reload(); });
    onPaletteChange(this, [this] {
        m_delegate->forgetBodies();
        m_rowsView->viewport()->update();
    });
}

void WhatsNewPage::reload()
{
    // A call during a load is dropped, not queued. m_loading could not serve as this guard: it is
    // true before the first load, which would then never start.
    if (m_running)
        return;
    runDetached(load());
}

QCoro::Task<> WhatsNewPage::load()
{
    m_running = true;
    m_loading = true;
    render();
    try {
        co_await guarded(this,
                         m_container.read(announcementsControllerProvider.notifier()).refresh());
        m_seenBefore = m_container.read(announcementsControllerProvider).lastSeen;
        // Both flags fall before render(), or a result without rows would still show the spinner.
        // Marking as seen comes after that and does not hold the page in its loading state.
        m_loading = false;
        m_running = false;
        render();
        co_await guarded(
            this, m_container.read(announcementsControllerProvider.notifier()).markAllSeen());
    } catch (...) {
        // Neither step fails; nothing may escape a detached task all the same.
        m_loading = false;
        // Left set, this flag would make reload() return early for the rest of the page's life.
        m_running = false;
        render();
    }
}

void WhatsNewPage::render()
{
    const AnnouncementsState state = m_container.read(announcementsControllerProvider);
    m_shown = whatsNewBodyFor(state, m_loading);
    switch (m_shown) {
    case WhatsNewBody::progress:
        showKept(m_progress);
        break;
    case WhatsNewBody::empty:
        showKept(m_empty);
        break;
    case WhatsNewBody::error:
        showKept(m_error);
        break;
    case WhatsNewBody::list:
        fillList(state);
        showKept(m_list);
        break;
    }
}

void WhatsNewPage::fillList(const AnnouncementsState& state)
{
    std::vector<AnnouncementRow> rows;
    rows.reserve(state.announcements.size());
    // The comparison is strict: with a last-seen moment of 10:00, an announcement from 10:00 gets
    // no tag and one from 10:01 does. While m_seenBefore is empty, as it is until the first
    // refresh ends, no row is tagged.
    for (const Announcement& announcement : state.announcements)
        rows.push_back({announcement.id, announcement,
                        m_seenBefore && announcement.publishedAt > *m_seenBefore});
    m_rows->setItems(PagedItems<AnnouncementRow>(std::move(rows)));
}

void WhatsNewPage::open(const QModelIndex& index)
{
    // Only a usable in-app link opens anything.
    const QString target = index.data(AnnouncementRowDelegate::kRouteRole).toString();
    if (!target.isEmpty())
        runDetached(m_container.read(routerProvider)->push(target));
}

} // namespace orvane
