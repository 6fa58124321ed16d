#pragma once

// "/accounts", the accounts destination: a lock without "treasury.manage"; else the cash and
// bank list in the business view, or the accountant's hub of tiles in the accounting view.
// Chosen again whenever the permissions or the view change.

#include "platform/providers/providers.h"

#include <QWidget>

namespace orvane {

class AccountsHomePage : public QWidget
{
    Q_OBJECT

public:
    static inline const QString kPageKey = QStringLiteral("accounts-home-page");
    static inline const QString kLockedKey = QStringLiteral("accounts-home-locked");
    static inline const QString kHubKey = QStringLiteral("accountant-hub");
    static inline const QString kTitle = QStringLiteral("حساب‌ها");
    static inline const QString kLockedText =
        QStringLiteral("دسترسی شما به صندوق و بانک فعال نیست. برای تغییر دسترسی با مالک "
                       "کسب‌وکار صحبت کنید.");

    enum class Content { locked, hub, treasury };

    explicit AccountsHomePage(ProviderContainer& container, QWidget* parent = nullptr);

    Content content() const { return m_content; }

private:
    void choose();
    QWidget* lockedView();
    QWidget* hub();

    ProviderContainer& m_container;
    Subscription m_preferences;
    std::optional<Content> m_shown;
    Content m_content = Content::hub;
    QWidget* m_child = nullptr;
};

// One tile of the hub: shown when the user holds `permission` (always when it is empty).
struct HubTile
{
    QString key;
    QString icon;
    QString title;
    QString subtitle;
    QString route;
};

// The tiles for the user's permissions, in the hub's order.
std::vector<HubTile> accountantHubTiles(bool canViewAccounting, bool canManageAccounting);

} // namespace orvane
