#include "features/announcements/announcement_bell_button.h"

#include "announcements/announcements_controller.h"
#include "nav/routes.h"
#include "platform/router/router.h"
#include "platform/ui/detached.h"
#include "providers/announcements_providers.h"
#include "widgets/material_icons.h"
#include "widgets/router_entry.h"
#include "widgets/theme_application.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>

namespace orvane {

namespace {

// The count on the bell: a pill in the error colour, drawn here rather than by a style sheet so
// that no rule of the window's sheet can take its background away.
class BellBadge : public QLabel
{
public:
    BellBadge(const QString& text, QColor fill, QColor ink, QWidget* parent)
        : QLabel(text, parent), m_fill(std::move(fill)), m_ink(std::move(ink))
    {
        QFont bold = currentOrvaneTheme().font(TextRole::labelSmall);
        bold.setWeight(QFont::Bold);
        setFont(bold);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    QSize sizeHint() const override
    {
        const int height = 16;
        return {std::max(height, fontMetrics().horizontalAdvance(text()) + 8), height};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_fill);
        const QRectF pill = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);
        painter.setPen(m_ink);
        painter.setFont(font());
        painter.drawText(rect(), Qt::AlignCenter, text());
    }

private:
    QColor m_fill;
    QColor m_ink;
};

} // namespace

QString AnnouncementBellButton::badgeText(int unread)
{
    if (unread <= 0)
        return {};
    return unread >= 10 ? QStringLiteral("9+") : QString::number(unread);
}

QString AnnouncementBellButton::tooltipFor(int unread)
{
    if (unread <= 0)
        return QStringLiteral("تازه‌ها");
    return QStringLiteral("تازه‌ها، ") + QString::number(unread) +
           QStringLiteral(" مورد خوانده‌نشده");
}

AnnouncementBellButton::AnnouncementBellButton(ProviderContainer& container, QWidget* parent)
    : QToolButton(parent), m_container(container)
{
    setObjectName(kKey);
    setAutoRaise(true);
    setIconSize(QSize(24, 24));
    setFixedSize(40, 40);
    setCursor(Qt::PointingHandCursor);
    connect(this, &QToolButton::clicked, this,
            [this] { runDetached(m_container.read(routerProvider)->push(routes::kWhatsNew)); });
    m_subscription =
        m_container.listen(announcementsControllerProvider.select(
                               [](const AnnouncementsState& state) { return state.unreadCount(); }),
                           [this](const auto&, const int& next) { showCount(next); });
    showCount(m_container.read(announcementsControllerProvider).unreadCount());
}

void AnnouncementBellButton::showCount(int unread)
{
    m_unread = unread;
    const OrvaneTheme& theme = currentOrvaneTheme();
    setIcon(materialIcon(unread > 0 ? QStringLiteral("notifications_active_outlined")
                                    : QStringLiteral("notifications_none_outlined"),
                         theme.scheme.onSurface, 24));
    setToolTip(tooltipFor(unread));
    setAccessibleName(tooltipFor(unread));
    delete m_badge;
    m_badge = nullptr;
    if (unread > 0) {
        auto* badge =
            new BellBadge(badgeText(unread), theme.scheme.error, theme.scheme.onError, this);
        badge->setObjectName(kBadgeKey);
        m_badge = badge;
        placeBadge();
        badge->show();
    }
}

void AnnouncementBellButton::placeBadge()
{
    if (!m_badge)
        return;
    const QSize size = m_badge->sizeHint();
    m_badge->resize(size);
    // At the icon's top outer corner, on the side the reading runs towards.
    const int x = layoutDirection() == Qt::RightToLeft ? 2 : width() - size.width() - 2;
    m_badge->move(x, 2);
}

void AnnouncementBellButton::resizeEvent(QResizeEvent* event)
{
    QToolButton::resizeEvent(event);
    placeBadge();
}

void AnnouncementBellButton::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::PaletteChange)
        showCount(m_unread);
    QToolButton::changeEvent(event);
}

} // namespace orvane
