#pragma once

// The debt reminder of one party: after a confirmation the server sends the party a message with
// its balance and its portal link. Shown only to users who may manage parties, and usable only
// for a party with a mobile number.

#include "parties/models/party.h"
#include "platform/providers/providers.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QWidget>

class QLabel;
class QPushButton;

namespace orvane {

class PartyDebtReminderController;
class ProgressSpinner;

class PartyDebtReminderButton : public QWidget
{
    Q_OBJECT

public:
    static inline const QString kButtonKey = QStringLiteral("party-reminder-button");
    static inline const QString kSpinnerKey = QStringLiteral("party-reminder-sending");
    static inline const QString kNeedsMobileKey = QStringLiteral("party-reminder-needs-mobile");
    static inline const QString kDialogKey = QStringLiteral("party-reminder-dialog");
    static inline const QString kConfirmKey = QStringLiteral("party-reminder-confirm");

    static inline const QString kButtonText = QStringLiteral("یادآوری بدهی");
    static inline const QString kNeedsMobileText = QStringLiteral(
        "برای فرستادن یادآوری، شماره‌ی موبایل این طرف‌حساب را ثبت کنید.");

    PartyDebtReminderButton(ProviderContainer& container, Party party, QWidget* parent = nullptr);
    ~PartyDebtReminderButton() override;

private:
    void showSending(bool sending);
    QCoro::Task<> remind();

    ProviderContainer& m_container;
    Party m_party;
    bool m_hasMobile = false;
    PartyDebtReminderController* m_controller = nullptr;
    QPushButton* m_button = nullptr;
    ProgressSpinner* m_spinner = nullptr;
    Subscription m_preferences;
};

} // namespace orvane
