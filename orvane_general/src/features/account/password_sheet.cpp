/*
 * Changes the password in one sheet with two states, split by codeSent(). Before a code is sent
 * the button requests one; afterwards the password fields appear and the same button saves. save()
 * checks the code, the length and the repetition in that order and stops at the first error, so
 * one message shows at a time. Only a successful change closes the sheet.
 */
#include "features/account/password_sheet.h"

#include "account/code_sending_controller.h"
#include "widgets/form_parts.h"
#include "widgets/kit/form_controls.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace orvane {

PasswordSheet::PasswordSheet(ProviderContainer& container, QString currentMobile,
                             ModalCloser<QString> closer, QWidget* parent)
    : CodeSending(container, std::move(currentMobile), std::move(closer), parent)
{
    column()->addWidget(accountTitle(kTitle, this));
    m_sendTo = accountNote(QStringLiteral("کد تأیید به ") + m_currentMobile +
                               QStringLiteral(" ارسال می‌شود."),
                           this);
    column()->addWidget(m_sendTo);
    column()->addWidget(codeSection());

    m_passwords = new QWidget(this);
    auto* layout = new QVBoxLayout(m_passwords);
    layout->setContentsMargins(0, 4, 0, 0);
    layout->setSpacing(8);
    m_password = addCaptionedField(layout, QStringLiteral("رمز عبور جدید"), kNewPasswordKey,
                                   m_passwords, FieldDirection::leftToRight);
    makePasswordField(m_password);
    layout->addWidget(accountNote(QStringLiteral("حداقل ۸ کاراکتر"), m_passwords));
    layout->addSpacing(4);
    m_confirmation = addCaptionedField(layout, QStringLiteral("تکرار رمز عبور"), kConfirmationKey,
                                       m_passwords, FieldDirection::leftToRight);
    makePasswordField(m_confirmation);
    column()->addWidget(m_passwords);

    // Enter moves through the fields and saves from the last one.
    connect(codeField(), &QLineEdit::returnPressed, m_password, [this] { m_password->setFocus(); });
    connect(m_password, &QLineEdit::returnPressed, m_confirmation,
            [this] { m_confirmation->setFocus(); });
    // Goes through submit() rather than save(), so the busy check applies to Enter too.
    connect(m_confirmation, &QLineEdit::returnPressed, this, [this] { submit(); });
    finishColumn();
    render();
}

CodeSendingController::CodeRequest PasswordSheet::codeRequest(bool sms) const
{
    return account_codes::passwordCode(sms);
}

void PasswordSheet::submit()
{
    // Enter in the last field does not pass the button's own busy check, so a repeated press is
    // dropped here.
    if (isBusy())
        return;
    if (codeSent())
        save();
    else
        requestCode();
}

void PasswordSheet::save()
{
    // validCode() has already set the error line when it returns nothing.
    const std::optional<QString> code = validCode();
    if (!code)
        return;
    // As typed: a space at either end is part of the password.
    const QString password = m_password->text();
    const QString confirmation = m_confirmation->text();
    // Seven characters are refused and eight pass; spaces count, as the text is not trimmed.
    if (password.size() < kMinPasswordLength) {
        setError(QStringLiteral("رمز عبور باید حداقل ۸ کاراکتر باشد."));
        return;
    }
    // Compared exactly, so a trailing space in just one of the two fields is a mismatch.
    if (confirmation != password) {
        setError(QStringLiteral("تکرار رمز عبور مطابقت ندارد."));
        return;
    }
    run(account_codes::changePassword(*code, password, confirmation),
        [this] { closeWith(kChangedText); });
}

void PasswordSheet::render()
{
    // The line announcing where the code will go gives way to the channel notice once a code is
    // sent.
    m_sendTo->setVisible(!codeSent());
    m_passwords->setVisible(codeSent());
    if (codeSent())
        setPrimary(kSaveKey, QStringLiteral("ذخیره‌ی رمز عبور"));
    else
        setPrimary(kRequestKey, QStringLiteral("ارسال کد"));
    // Comes after setPrimary(), whose label it puts on the button.
    renderShared();
}

} // namespace orvane
