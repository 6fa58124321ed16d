/*
 * Declares a code sheet that adds two password fields to the shared code section. The base class
 * drives it through the four overrides, and every code goes to the number given at construction.
 */
#pragma once

// Changing the password with a one-time code sent to the current number. Closes with the
// success text.

#include "features/account/code_sending.h"

class QLabel;
class QLineEdit;

namespace orvane {

class PasswordSheet : public CodeSending
{
    Q_OBJECT

public:
    static inline const QString kNewPasswordKey = QStringLiteral("account-new-password");
    static inline const QString kConfirmationKey =
        QStringLiteral("account-new-password-confirmation");
    static inline const QString kRequestKey = QStringLiteral("account-password-request");
    static inline const QString kSaveKey = QStringLiteral("account-password-save");
    static inline const QString kTitle = QStringLiteral("تغییر رمز عبور");
    static inline const QString kChangedText =
        QStringLiteral("رمز عبور تغییر کرد. دستگاه‌های "
                       "دیگر از حساب خارج شدند.");
    // Inclusive: a password of exactly 8 characters passes.
    static constexpr int kMinPasswordLength = 8;

    PasswordSheet(ProviderContainer& container, QString currentMobile, ModalCloser<QString> closer,
                  QWidget* parent = nullptr);

protected:
    CodeSendingController::CodeRequest codeRequest(bool sms) const override;
    // The number cannot change while the sheet is open, so this needs no state, unlike in the
    // mobile sheet.
    QString codeRecipient() const override { return m_currentMobile; }
    void submit() override;
    void render() override;

private:
    // Reached from submit() only once a code was sent; it needs that code and both fields.
    void save();

    QLabel* m_sendTo = nullptr;
    // Parent of both fields and the length hint, so one setVisible() call switches them together.
    QWidget* m_passwords = nullptr;
    QLineEdit* m_password = nullptr;
    QLineEdit* m_confirmation = nullptr;
};

} // namespace orvane
