#include "features/announcements/whats_new_page.h"

#include "announcements/announcements_controller.h"
#include "announcements/announcements_providers.h"
#include "formatting/jalali_format.h"
#include "platform/async/guarded.h"
#include "platform/router/router.h"
#include "platform/ui/detached.h"
#include "widgets/empty_state_view.h"
#include "widgets/error_state_view.h"
#include "widgets/home_card_parts.h"
#include "widgets/kit/bare_layout.h"
#include "widgets/kit/event_hook.h"
#include "widgets/layout_clearing.h"
#include "widgets/orvane_markdown.h"
#include "widgets/orvane_sub_page_app_bar.h"
#include "widgets/progress_spinner.h"
#include "widgets/responsive_layout.h"
#include "widgets/router_entry.h"
#include "widgets/theme_application.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

namespace orvane {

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
        return scheme.tertiary.isValid() ? scheme.tertiary : scheme.secondary;
    case AnnouncementType::notice:
        break;
    }
    return scheme.secondary;
}

AnnouncementCard::AnnouncementCard(ProviderContainer& container, const Announcement& announcement,
                                   bool isNew, QWidget* parent)
    : SoftCard(nullptr, parent)
{
    setObjectName(keyFor(announcement.id));
    const OrvaneTheme& theme = currentOrvaneTheme();
    const QColor typeColor = announcementTypeColor(announcement.type);
    auto* body = new QWidget;
    QVBoxLayout* column = bareColumn(body, 8);

    auto* header = new QHBoxLayout;
    header->setSpacing(6);
    header->addWidget(homeIcon(announcementTypeIcon(announcement.type), typeColor, 20, body));
    header->addWidget(homeText(announcementTypeLabel(announcement.type), TextRole::labelLarge,
                               typeColor, true, body));
    if (isNew) {
        auto* tag = homeText(QStringLiteral("جدید"), TextRole::labelSmall,
                             theme.scheme.onPrimaryContainer, true, body);
        tag->setObjectName(kNewTagKey);
        tag->setContentsMargins(8, 2, 8, 2);
        tag->setStyleSheet(
            QStringLiteral("color: %1; background: %2; border-radius: 9px;")
                .arg(theme.scheme.onPrimaryContainer.name(), theme.scheme.primaryContainer.name()));
        header->addWidget(tag);
    }
    header->addStretch(1);
    const QDate day = announcement.publishedAt.toDateTime().toLocalTime().date();
    auto* date = homeText(formatJalali(day), TextRole::bodySmall, mutedColor(), false, body);
    date->setObjectName(kDateKey);
    header->addWidget(date);
    column->addLayout(header);

    auto* title =
        homeText(announcement.title, TextRole::titleMedium, theme.scheme.onSurface, true, body);
    title->setWordWrap(true);
    column->addWidget(title);
    column->addWidget(new OrvaneMarkdown(container, announcement.body, body));

    if (isSafeDeepLink(announcement.deepLink)) {
        auto* open = new QWidget(body);
        open->setObjectName(kOpenLineKey);
        QHBoxLayout* line = bareRow(open, 2);
        line->addWidget(homeText(QStringLiteral("مشاهده"), TextRole::labelLarge,
                                 theme.scheme.primary, true, open));
        line->addWidget(homeIcon(QStringLiteral("chevron_left"), theme.scheme.primary, 18, open));
        line->addStretch(1);
        column->addWidget(open);
        const QString target = *announcement.deepLink;
        ProviderContainer* scope = &container;
        setOnTap([scope, target] { runDetached(scope->read(routerProvider)->push(target)); });
    }
    setAccessibleName(announcement.title);
    setPadding(QMargins(16, 14, 16, 14));
    setChild(body);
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
    m_cards = faceColumn(scroll);
    m_list = scroll;

    // The desktop's pull-to-refresh.
    setReload([this] { reload(); });

    m_subscription =
        m_container.listen(announcementsControllerProvider,
                           [this](const auto&, const AnnouncementsState&) { render(); });
    render();
    // Queued, so whoever made the page has it in place before the first load starts.
    QTimer::singleShot(0, this, [this] { reload(); });
    onPaletteChange(this, [this] {
        if (m_shown == WhatsNewBody::list)
            render();
    });
}

void WhatsNewPage::reload()
{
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
        m_loading = false;
        m_running = false;
        render();
        co_await guarded(
            this, m_container.read(announcementsControllerProvider.notifier()).markAllSeen());
    } catch (...) {
        // Neither step fails; nothing may escape a detached task all the same.
        m_loading = false;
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
    clearLayout(m_cards);
    QWidget* content = m_cards->parentWidget();
    for (const Announcement& announcement : state.announcements) {
        const bool isNew = m_seenBefore && announcement.publishedAt > *m_seenBefore;
        m_cards->addWidget(new AnnouncementCard(m_container, announcement, isNew, content));
    }
    m_cards->addStretch(1);
}

} // namespace orvane
