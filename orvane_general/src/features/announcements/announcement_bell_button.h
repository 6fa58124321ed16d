#pragma once

// The bell in the home page's title bar: the count of unread announcements on it, and a press
// opens what's new.

#include "platform/providers/providers.h"

#include <QToolButton>

namespace orvane {

class IconCountBadge;

class AnnouncementBellButton : public QToolButton
{
    Q_OBJECT

public:
    static inline const QString kKey = QStringLiteral("announcement-bell-button");
    static inline const QString kBadgeKey = QStringLiteral("announcement-bell-badge");
    // "1".."9", then "9+"; empty for none.
    static QString badgeText(int unread);
    static QString tooltipFor(int unread);

    explicit AnnouncementBellButton(ProviderContainer& container, QWidget* parent = nullptr);
    int unread() const { return m_unread; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void showCount(int unread);
    void placeBadge();

    ProviderContainer& m_container;
    Subscription m_subscription;
    IconCountBadge* m_badge = nullptr;
    int m_unread = 0;
};

} // namespace orvane
