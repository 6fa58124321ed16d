/*
 * Signs in with a one-time code in two steps on one form: the mobile number first, then the code
 * sent to it. requestCode() asks the auth controller for a code and, on success, sets m_codeSent,
 * which nothing here resets; submit() then sends number and code, and its outcome arrives through
 * the session subscription. The steps store their results in members, and render() derives from
 * them which parts show, what is busy and which error is read. followSessionState() also serves
 * the login page.
 */
#include "features/auth/otp_login_form.h"

#include "auth/auth_controller.h"
#include "auth/auth_exception.h"
#include "auth/auth_providers.h"
#include "formatting/latin_digits.h"
#include "foundation/foundation_providers.h"
#include "platform/async/guarded.h"
#include "platform/ui/detached.h"
#include "widgets/asset_bundle.h"
#include "widgets/form_parts.h"
#include "widgets/kit/bare_layout.h"
#include "widgets/kit/event_hook.h"
#include "widgets/kit/form_controls.h"
#include "widgets/otp_channel_notice.h"
#include "widgets/text_input_filter.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvane {
namespace {

using namespace std::chrono_literals;

const QString kOtpLoginFormBadMobileText = QStringLiteral("فرمت شماره موبایل صحیح نیست");
// The number of digits is written into the text, so it has to change together with kCodeLength.
const QString kOtpLoginFormBadCodeText = QStringLiteral("کد تأیید 5 رقم است");

bool isAuthenticating(const AuthState& state)
{
    return std::holds_alternative<AuthAuthenticating>(state);
}

} // namespace

// Copies each session state into the caller's variable before calling changed, so the callback can
// read it there. It fires once before returning, so whatever changed touches must already exist.
// The variable is held by reference and has to live as long as the subscription can fire.
Subscription followSessionState(ProviderContainer& container, AuthState& state,
                                std::function<void()> changed)
{
    return container.listen(
        authControllerProvider,
        [&state, changed = std::move(changed)](const auto&, const AuthState& next) {
            state = next;
            changed();
        },
        FireImmediately::yes);
}

// The countdown receives render() before any widget exists. That works because it is not started
// until a code has been sent.
OtpLoginForm::OtpLoginForm(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container),
      m_countdown(*container.read(clockProvider), [this] { render(); })
{
    m_layout = bareColumn(this, 8);

    m_mobile = addMobileField(m_layout, QStringLiteral("شماره موبایل"), kMobileKey, this);
    installInputFilters(m_mobile, {latinDigitsInputFormatter});
    connect(m_mobile, &QLineEdit::returnPressed, this, [this] {
        if (!m_codeSent)
            runDetached(requestCode(false));
    });

    m_codeSection = new QWidget(this);
    auto* codeLayout = new QVBoxLayout(m_codeSection);
    codeLayout->setContentsMargins(0, 8, 0, 0);
    codeLayout->setSpacing(8);
    m_code =
        addCodeField(codeLayout, QStringLiteral("کد تأیید"), kCodeKey, kCodeLength, m_codeSection);
    connect(m_code, &QLineEdit::returnPressed, this, &OtpLoginForm::submit);
    m_layout->addWidget(m_codeSection);

    m_layout->addSpacing(8);
    m_actions = new BusyRow(this);
    m_request = m_actions->addButton(QStringLiteral("دریافت کد"), kRequestKey);
    m_submit = m_actions->addButton(QStringLiteral("ورود"), kSubmitKey);
    connect(m_request, &QPushButton::clicked, this, [this] { runDetached(requestCode(false)); });
    connect(m_submit, &QPushButton::clicked, this, &OtpLoginForm::submit);
    m_layout->addWidget(m_actions);

    // Made without a text: render() sets it from the countdown, first when the session
    // subscription below fires.
    m_resend = keyedButton(QString(), kResendKey, QStringLiteral("text"), this);
    connect(m_resend, &QPushButton::clicked, this, [this] { runDetached(requestCode(false)); });
    m_layout->addWidget(m_resend, 0, Qt::AlignHCenter);

    m_errorLine = errorLine(this, Qt::AlignCenter);
    m_errorLine->setObjectName(kErrorKey);
    m_layout->addWidget(m_errorLine);

    m_session = followSessionState(container, m_sessionState, [this] { render(); });
    onPaletteChange(this, [this] { paintErrorLine(m_errorLine); });
}

QString OtpLoginForm::resendText(int secondsLeft)
{
    if (secondsLeft <= 0)
        return QStringLiteral("ارسال دوباره‌ی کد");
    return QStringLiteral("ارسال دوباره‌ی کد تا %1 ثانیه‌ی دیگر")
        .arg(secondsLeft);
}

// Runs detached, so the outer try keeps every exception inside. With sms true, as the channel
// notice asks for it, the flag is passed on to the controller; the other buttons pass false. A
// call during a running request ends at once.
QCoro::Task<> OtpLoginForm::requestCode(bool sms)
{
    try {
        if (m_busy)
            co_return;
        // Digits are converted before the format check, so a number typed as "۰۹" is tested and
        // sent as "09".
        const QString mobile = toLatinDigits(m_mobile->text().trimmed());
        if (!matchesMobileFormat(mobile)) {
            m_error = kOtpLoginFormBadMobileText;
            render();
            co_return;
        }
        m_busy = true;
        m_error.reset();
        render();

        AuthController& session = m_container.read(authControllerProvider.notifier());
        // The outcome is only noted in these three variables and acted on after the handlers, so
        // clearing m_busy and rendering happen in one place for all of them.
        std::optional<OtpSent> sent;
        std::optional<QString> refused;
        std::exception_ptr other;
        try {
            auto request = session.requestOtp(mobile, sms);
            sent = co_await guarded(this, std::move(request));
        } catch (const AuthException& failure) {
            refused = failure.message();
        } catch (...) {
            other = std::current_exception();
        }
        if (sent) {
            // Only the first code moves the focus; a resend leaves it where the user is.
            // startCountdown() has rendered by then, so the code field is already visible when it
            // takes the focus.
            const bool first = !m_codeSent;
            m_codeSent = true;
            m_channel = sent->channel;
            showSentNotice();
            startCountdown(sent->resendAfterSeconds);
            if (first)
                m_code->setFocus();
        }
        // m_codeSent stays as it was: a refused first request remains at the number, a refused
        // resend remains at the code.
        if (refused)
            m_error = *refused;
        m_busy = false;
        render();
        // m_busy is already false here, so the outer handler swallows this without a second
        // render.
        if (other)
            std::rethrow_exception(other);
    } catch (...) {
        // Not a refusal by the server: the form has nothing to tell, the user may ask again.
        if (m_busy) {
            m_busy = false;
            render();
        }
    }
}

void OtpLoginForm::showSentNotice()
{
    if (m_notice) {
        // It may be the very button that asked for this code: let its click finish first.
        m_layout->removeWidget(m_notice);
        m_notice->hide();
        m_notice->deleteLater();
    }
    // Made anew for each code, since the channel may have changed. m_busy is still true at this
    // point; the render() that ends requestCode() releases the notice.
    m_notice = new OtpChannelNotice(
        m_channel, std::nullopt, [this] { runDetached(requestCode(true)); }, m_busy,
        assetBundlePath(m_container, QStringLiteral("images/bale_logo.png")), this);
    m_layout->insertWidget(m_layout->indexOf(m_codeSection), m_notice);
}

void OtpLoginForm::startCountdown(int seconds)
{
    m_countdown.start(seconds);
    render();
}

void OtpLoginForm::submit()
{
    if (isAuthenticating(m_container.read(authControllerProvider)))
        return;
    const QString code = toLatinDigits(m_code->text().trimmed());
    // Only the length is checked, after trimming and conversion. A code that is too short or too
    // long stops here without a call to the controller.
    if (code.size() != kCodeLength) {
        m_error = kOtpLoginFormBadCodeText;
        render();
        return;
    }
    // render() prefers m_error to the session's failure, so an old message left here would hide
    // the answer to this login.
    m_error.reset();
    render();
    // The field has been disabled since the code was sent, so this is still the number that the
    // code went to.
    const QString mobile = toLatinDigits(m_mobile->text().trimmed());
    runDetached(m_container.read(authControllerProvider.notifier()).loginWithOtp(mobile, code));
}

void OtpLoginForm::render()
{
    m_mobile->setEnabled(!m_codeSent);
    m_codeSection->setVisible(m_codeSent);
    if (m_notice) {
        m_notice->setVisible(m_codeSent);
        m_notice->setBusy(m_busy);
    }
    m_actions->showButton(m_codeSent ? m_submit : m_request);
    m_actions->setBusy(m_busy || isAuthenticating(m_sessionState));
    m_resend->setVisible(m_codeSent);
    m_resend->setText(resendText(m_countdown.secondsLeft()));
    // With 12 seconds left the button is disabled and its text counts 12; at 0 it can be pressed,
    // unless a request is running.
    m_resend->setEnabled(m_countdown.secondsLeft() == 0 && !m_busy);

    QString error = m_error.value_or(QString());
    // The form's own message wins; the session's failure shows only when there is none.
    if (!m_error)
        if (const auto* failed = std::get_if<AuthError>(&m_sessionState))
            error = failed->message;
    setErrorText(m_errorLine, error);
}

} // namespace orvane
