/*
 * Changes the mobile number in two steps within one sheet: the code sent to the current number is
 * verified, then a new number is entered and confirmed with a second code. The step and codeSent()
 * together give four states. submit() and render() both branch on that pair, so the button's label
 * and its action have to be changed together. Success in the first step leads to
 * startReplacement(), success in the second closes the sheet.
 */
#include "features/account/mobile_change_sheet.h"

#include "account/code_sending_controller.h"
#include "formatting/latin_digits.h"
#include "widgets/form_parts.h"
#include "widgets/kit/bare_layout.h"
#include "widgets/kit/form_controls.h"
#include "widgets/text_input_filter.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvane {
namespace {

const QString kBadMobileText = QStringLiteral("فرمت شماره موبایل صحیح نیست");
const QString kStepOneText =
    QStringLiteral("مرحله‌ی ۱ از ۲ — اول مطمئن می‌شویم "
                   "شماره‌ی فعلی دست خود شماست.");
const QString kStepTwoText =
    QStringLiteral("مرحله‌ی ۲ از ۲ — شماره‌ی جدید "
                   "را وارد کنید و تأیید کنید.");

} // namespace

MobileChangeSheet::MobileChangeSheet(ProviderContainer& container, QString currentMobile,
                                     ModalCloser<QString> closer, QWidget* parent)
    : CodeSending(container, std::move(currentMobile), std::move(closer), parent)
{
    column()->addWidget(accountTitle(kTitle, this));
    m_stepLine = accountNote(QString(), this);
    m_stepLine->setObjectName(kStepKey);
    column()->addWidget(m_stepLine);

    m_sendTo = accountNote(QStringLiteral("کد تأیید به ") + m_currentMobile +
                               QStringLiteral(" ارسال می‌شود."),
                           this);
    column()->addWidget(m_sendTo);

    m_newSection = new QWidget(this);
    QVBoxLayout* newLayout = bareColumn(m_newSection, 8);
    m_newMobile = addMobileField(newLayout, QStringLiteral("شماره‌ی جدید"),
                                 kNewMobileKey, m_newSection);
    installInputFilters(m_newMobile, {latinDigitsInputFormatter});
    // Enter here may only ask for the code. Once one is sent, submit() would go on to confirm
    // instead.
    connect(m_newMobile, &QLineEdit::returnPressed, this, [this] {
        if (!codeSent())
            submit();
    });
    column()->addWidget(m_newSection);

    column()->addWidget(codeSection());
    // Enter in the code field runs the step, as the button would.
    connect(codeField(), &QLineEdit::returnPressed, this, [this] { submit(); });
    finishColumn();
    // The widgets exist by now, and a virtual call made in this constructor reaches this class's
    // own render().
    render();
}

QString MobileChangeSheet::newMobile() const
{
    return toLatinDigits(m_newMobile->text().trimmed());
}

QString MobileChangeSheet::codeRecipient() const
{
    // The second step reads the field afresh, so the notice shows the number as it is sent,
    // trimmed and in Latin digits.
    return m_step == MobileStep::current ? m_currentMobile : newMobile();
}

CodeSendingController::CodeRequest MobileChangeSheet::codeRequest(bool sms) const
{
    if (m_step == MobileStep::current)
        return account_codes::currentMobileCode(sms);
    return account_codes::newMobileCode(newMobile(), sms);
}

void MobileChangeSheet::submit()
{
    // Enter in a field calls this directly, past the busy check on the button's click.
    if (isBusy())
        return;
    if (m_step == MobileStep::current) {
        if (codeSent())
            verifyCurrent();
        else
            requestCode();
        return;
    }
    if (codeSent())
        confirm();
    else
        requestNew();
}

void MobileChangeSheet::requestNew()
{
    // A number of the wrong format stops here with an error line, before any request is made.
    if (!matchesMobileFormat(newMobile())) {
        setError(kBadMobileText);
        return;
    }
    requestCode();
}

void MobileChangeSheet::verifyCurrent()
{
    const std::optional<QString> code = validCode();
    if (!code)
        return;
    // The step moves on only after success; a refused code leaves the sheet in step one, where
    // another can be typed.
    run(account_codes::verifyCurrentMobile(*code), [this] { startReplacement(); });
}

void MobileChangeSheet::confirm()
{
    const std::optional<QString> code = validCode();
    if (!code)
        return;
    run(account_codes::confirmMobileChange(newMobile(), *code),
        [this] { closeWith(kChangedText); });
}

void MobileChangeSheet::startReplacement()
{
    // The order matters. resetCode() makes codeSent() false, and with the new step render() then
    // shows and enables the number field. Focus comes last because Qt ignores setFocus() on a
    // disabled widget, which the field was while the first code was out.
    codeField()->clear();
    resetCode();
    m_step = MobileStep::replacement;
    render();
    m_newMobile->setFocus();
}

void MobileChangeSheet::render()
{
    const bool current = m_step == MobileStep::current;
    m_stepLine->setText(current ? kStepOneText : kStepTwoText);
    m_sendTo->setVisible(current && !codeSent());
    m_newSection->setVisible(!current);
    // Locked once a code is out: confirm() and a resend read the number from this field again, so
    // an edit now would pair the code with another number.
    m_newMobile->setEnabled(!codeSent());
    if (current) {
        if (codeSent())
            setPrimary(kOldVerifyKey, QStringLiteral("تأیید شماره‌ی فعلی"));
        else
            setPrimary(kOldRequestKey,
                       QStringLiteral("ارسال کد به شماره‌ی فعلی"));
    } else {
        if (codeSent())
            setPrimary(kConfirmKey, QStringLiteral("تأیید و تغییر شماره"));
        else
            setPrimary(kRequestKey,
                       QStringLiteral("ارسال کد به شماره‌ی جدید"));
    }
    renderShared();
}

} // namespace orvane
