#pragma once

// Changing the mobile number the user signs in with, in two confirmed steps: a code to the
// current number, then a code to the new one. Closes with the success text.

#include "features/account/code_sending.h"

class QLabel;
class QLineEdit;

namespace orvane {

enum class MobileStep { current, replacement };

class MobileChangeSheet : public CodeSending
{
    Q_OBJECT

public:
    static inline const QString kStepKey = QStringLiteral("account-mobile-step");
    static inline const QString kNewMobileKey = QStringLiteral("account-new-mobile");
    static inline const QString kOldRequestKey = QStringLiteral("account-mobile-old-request");
    static inline const QString kOldVerifyKey = QStringLiteral("account-mobile-old-verify");
    static inline const QString kRequestKey = QStringLiteral("account-mobile-request");
    static inline const QString kConfirmKey = QStringLiteral("account-mobile-confirm");
    static inline const QString kTitle = QStringLiteral("تغییر شماره‌ی موبایل");
    static inline const QString kChangedText =
        QStringLiteral("شماره‌ی موبایل شما تغییر کرد.");

    MobileChangeSheet(ProviderContainer& container, QString currentMobile,
                      ModalCloser<QString> closer, QWidget* parent = nullptr);

    MobileStep step() const { return m_step; }

protected:
    CodeSendingController::CodeRequest codeRequest(bool sms) const override;
    QString codeRecipient() const override;
    void submit() override;
    void render() override;

private:
    // The new number as it is sent: trimmed, in Latin digits.
    QString newMobile() const;
    void requestNew();
    void verifyCurrent();
    void confirm();
    // The current number was verified: the sheet asks for the new one.
    void startReplacement();

    MobileStep m_step = MobileStep::current;
    QLabel* m_stepLine = nullptr;
    QLabel* m_sendTo = nullptr;
    QWidget* m_newSection = nullptr;
    QLineEdit* m_newMobile = nullptr;
};

} // namespace orvane
