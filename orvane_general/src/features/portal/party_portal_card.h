#pragma once

// The customer-portal card of a party's page: makes the party's link, shows it, shares it
// through messaging apps or the clipboard, has the server send it by Bale or SMS, shows whether
// the party opened it, what the last send did and how the party answered, and revokes it. Below
// an open link it hosts the party's business connection block.

#include "parties/models/party.h"
#include "platform/providers/providers.h"
#include "portal/portal_models.h"

#include <QCoro/QCoroTask>
#include <QWidget>

class QPushButton;
class QToolButton;

namespace orvane {

class PartyPortalController;
class SoftCard;

class PartyPortalCard : public QWidget
{
    Q_OBJECT

public:
    static inline const QString kLoadingKey = QStringLiteral("party-portal-loading");
    static inline const QString kErrorKey = QStringLiteral("party-portal-error");
    static inline const QString kRetryKey = QStringLiteral("party-portal-retry");
    static inline const QString kEnableKey = QStringLiteral("party-portal-enable");
    static inline const QString kNeedsMobileKey = QStringLiteral("party-portal-needs-mobile");
    static inline const QString kEditPartyKey = QStringLiteral("party-portal-edit-party");
    static inline const QString kMenuKey = QStringLiteral("party-portal-menu");
    static inline const QString kLinkKey = QStringLiteral("party-portal-link");
    static inline const QString kCopyKey = QStringLiteral("party-portal-copy");
    static inline const QString kWhatsappKey = QStringLiteral("party-portal-whatsapp");
    static inline const QString kTelegramKey = QStringLiteral("party-portal-telegram");
    static inline const QString kSmsKey = QStringLiteral("party-portal-sms");
    static inline const QString kInviteKey = QStringLiteral("party-portal-invite");
    static inline const QString kSeenKey = QStringLiteral("party-portal-seen");
    static inline const QString kLastInviteKey = QStringLiteral("party-portal-last-invite");
    static inline const QString kConfirmationKey = QStringLiteral("party-portal-confirmation");
    static inline const QString kOptedOutKey = QStringLiteral("party-portal-thank-you-opted-out");
    static inline const QString kRevokeDialogKey = QStringLiteral("party-portal-revoke-dialog");
    static inline const QString kRevokeConfirmKey = QStringLiteral("party-portal-revoke-confirm");
    // The one entry of the options menu.
    static inline const QString kRevokeEntryText = QStringLiteral("لغو لینک");
    static inline const QString kLoadFailedText =
        QStringLiteral("پورتال طرف‌حساب بارگذاری نشد.");

    PartyPortalCard(ProviderContainer& container, Party party, QWidget* parent = nullptr);

    // The texts of the status lines, as the open card shows them.
    static QString seenText(const PartyPortal& portal);
    static QString lastInviteText(const PartyPortal& portal);
    static QString confirmationText(const PortalConfirmation& confirmation);

private:
    enum class Share { whatsapp, telegram, sms };

    void render();
    QWidget* loadingBody();
    QWidget* failedBody(const QString& message);
    QWidget* closedBody();
    QWidget* openBody(const PartyPortal& portal);
    void refreshBusy();
    // Whether the keyboard's focus is on the card or inside it.
    bool holdsFocus() const;
    void showMessage(const QString& text);
    QCoro::Task<> enable();
    QCoro::Task<> invite();
    QCoro::Task<> revoke();
    void share(Share target);
    void copyLink();
    QString shopName() const;

    ProviderContainer& m_container;
    Party m_party;
    PartyPortalController* m_controller = nullptr;
    Subscription m_subscription;
    AsyncValue<PartyPortal> m_value;
    bool m_shownOnce = false;
    SoftCard* m_card = nullptr;
    QPushButton* m_enable = nullptr;
    QPushButton* m_invite = nullptr;
    QToolButton* m_menu = nullptr;
};

} // namespace orvane
