/*
 * Runs the code-request part of an account sheet on top of a controller that holds the state: the
 * last code sent, the seconds left, the busy flag and the error. Clicks go to the controller, its
 * changed signal calls the sheet's render(), and render() ends in renderShared(), which copies
 * that state into the widgets. The base constructor builds the widgets but leaves the column
 * empty. A derived constructor therefore fills the column first, then calls finishColumn() and
 * render().
 */
#include "features/account/code_sending.h"

#include "account/account_providers.h"
#include "formatting/latin_digits.h"
#include "widgets/asset_bundle.h"
#include "widgets/form_parts.h"
#include "widgets/kit/bare_layout.h"
#include "widgets/kit/busy_button.h"
#include "widgets/kit/event_hook.h"
#include "widgets/kit/form_controls.h"
#include "widgets/kit/plain_label.h"
#include "widgets/otp_channel_notice.h"
#include "widgets/text_input_filter.h"
#include "widgets/theme_application.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace orvane {
namespace {

using namespace std::chrono_literals;

const QString kBadCodeText = QStringLiteral("کد تأیید ۵ رقم است");
constexpr int kPrimaryHeight = 48;
constexpr int kSpinnerSize = 20;

} // namespace

QLabel* accountTitle(const QString& text, QWidget* parent)
{
    return plainLabel(text, TextRole::titleMedium, Ink::normal, parent);
}

QLabel* accountNote(const QString& text, QWidget* parent)
{
    return plainLabel(text, TextRole::bodySmall, Ink::muted, parent);
}

QString CodeSending::resendText(int secondsLeft)
{
    // Zero or less gives the plain label; 42 gives the label with 42 seconds in brackets.
    if (secondsLeft <= 0)
        return QStringLiteral("ارسال دوباره‌ی کد");
    return QStringLiteral("ارسال دوباره (") + QString::number(secondsLeft) +
           QStringLiteral(" ثانیه)");
}

CodeSending::CodeSending(ProviderContainer& container, QString currentMobile,
                         ModalCloser<QString> closer, QWidget* parent)
    : QWidget(parent), m_container(container), m_currentMobile(std::move(currentMobile)),
      m_closer(std::move(closer)),
      m_sending(container.read(codeSendingFactoryProvider)([this] { return isShown(); }, this))
{
    // render() is pure virtual and the derived sheet does not exist yet, so it is only connected
    // here. The derived constructor makes the first call itself.
    connect(m_sending, &CodeSendingController::changed, this, [this] { render(); });
    connect(m_sending, &CodeSendingController::codeSent, this, &CodeSending::codeArrived);

    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(24, 4, 24, 24);
    m_column->setSpacing(12);

    m_codeSection = new QWidget(this);
    m_codeLayout = bareColumn(m_codeSection, 8);
    m_code = addCodeField(m_codeLayout, QStringLiteral("کد تأیید"), kCodeKey, kCodeLength,
                          m_codeSection);
    m_resend = keyedButton(QString(), kResendKey, QStringLiteral("text"), m_codeSection);
    connect(m_resend, &QPushButton::clicked, this, [this] { requestCode(false); });
    m_codeLayout->addWidget(m_resend, 0, Qt::AlignLeading);
    m_codeSection->hide();

    m_errorLine = errorLine(this, Qt::AlignLeading | Qt::AlignVCenter);
    m_errorLine->setObjectName(kErrorKey);

    m_primary = new BusyButton(QString(), QString(), this, kSpinnerSize);
    m_primary->setFixedHeight(kPrimaryHeight);
    m_primary->setCursor(Qt::PointingHandCursor);
    connect(m_primary, &QPushButton::clicked, this, [this] {
        if (!isBusy())
            submit();
    });
    onPaletteChange(this, [this] { paintErrorLine(m_errorLine); });
}

void CodeSending::finishColumn()
{
    m_column->addWidget(m_errorLine);
    m_column->addSpacing(4);
    // At its text's width at the start, not a pill across the sheet.
    m_column->addWidget(m_primary, 0, Qt::AlignLeading);
}

void CodeSending::requestCode(bool sms)
{
    m_sending->requestCode(codeRequest(sms));
}

void CodeSending::run(CodeSendingController::Action action, std::function<void()> done)
{
    m_sending->run(std::move(action), std::move(done));
}

void CodeSending::codeArrived(bool first)
{
    // The notice is rebuilt for each code, since the channel and the recipient can differ from the
    // last one.
    showNotice();
    // Shown now, so it can take the focus.
    if (first)
        m_code->setFocus();
}

void CodeSending::resetCode()
{
    // The controller's reset alone would leave the old notice standing, because renderShared()
    // only updates its busy flag.
    m_sending->reset();
    dropNotice();
}

std::optional<QString> CodeSending::validCode()
{
    // Trimmed before the length is checked: five Persian digits with a space after them pass as
    // five Latin digits, while four digits set the error.
    const QString code = toLatinDigits(m_code->text().trimmed());
    if (code.size() != kCodeLength) {
        setError(kBadCodeText);
        return std::nullopt;
    }
    return code;
}

void CodeSending::setError(std::optional<QString> error)
{
    m_sending->setError(std::move(error));
}

void CodeSending::dropNotice()
{
    if (!m_notice)
        return;
    // It may be the very button that asked for this code: let its click finish first.
    m_codeLayout->removeWidget(m_notice);
    // Hidden at once, since deletion waits for the event loop and the old notice would otherwise
    // show beside its successor.
    m_notice->hide();
    m_notice->deleteLater();
    m_notice = nullptr;
}

void CodeSending::showNotice()
{
    // Removing the old notice first keeps at most one in the section. lastSent() is dereferenced
    // below, so a code must have been sent before this is called.
    dropNotice();
    m_notice = new OtpChannelNotice(
        lastSent()->channel, codeRecipient(), [this] { requestCode(true); }, isBusy(),
        assetBundlePath(m_container, QStringLiteral("images/bale_logo.png")), m_codeSection);
    m_codeLayout->insertWidget(0, m_notice);
}

void CodeSending::setPrimary(const QString& key, const QString& label)
{
    // The object name follows the state, so one button answers to a different key in each step.
    // The visible label changes only in renderShared(), so call this first.
    m_primary->setObjectName(key);
    m_primaryLabel = label;
    m_primary->setAccessibleName(label);
}

void CodeSending::renderShared()
{
    m_codeSection->setVisible(codeSent());
    if (m_notice)
        m_notice->setBusy(isBusy());
    m_resend->setText(resendText(countdown()));
    // With 30 seconds left the button shows the count and stays disabled; at 0 it opens, unless a
    // request is running.
    m_resend->setEnabled(!isBusy() && countdown() == 0);
    setErrorText(m_errorLine, errorMessage().value_or(QString()));
    m_primary->setIdleText(m_primaryLabel);
    m_primary->setBusy(isBusy());
}

} // namespace orvane
