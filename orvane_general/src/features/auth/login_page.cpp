/*
 * Holds the sign-in screen as a stack: the sign-in column and, while it is open, a QR claim page
 * in front of it. Inside the column's card the password form is kept and merely hidden in code
 * mode, while the code form is made anew on each switch and deleted on leaving. submit() checks
 * both fields and hands them to the auth controller; the outcome returns through the session
 * subscription, and render() turns it into the busy row and the error line. That subscription
 * fires at once, so the column's widgets must be built before it starts.
 */
#include "features/auth/login_page.h"

#include "auth/auth_controller.h"
#include "auth/auth_providers.h"
#include "features/auth/otp_login_form.h"
#include "handoff/handoff_providers.h"
#include "platform/ui/detached.h"
#include "platform/ui/modal.h"
#include "widgets/asset_bundle.h"
#include "widgets/build_info_label.h"
#include "widgets/feature_entries.h"
#include "widgets/form_parts.h"
#include "widgets/kit/bare_layout.h"
#include "widgets/kit/event_hook.h"
#include "widgets/kit/form_controls.h"
#include "widgets/soft_card.h"
#include "widgets/theme_application.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace orvane {
namespace {

using namespace std::chrono_literals;

constexpr auto kQrPollInterval = 2s;
constexpr int kCardPadding = 20;

// Each text names the way of signing in that the button leads to, not the one on screen: the
// password mode's text offers the code, and the other way round.
const QString kPasswordModeToggleText = QStringLiteral("ورود با کد تأیید (بله یا پیامک)");
const QString kCodeModeToggleText = QStringLiteral("ورود با رمز عبور");
const QString kTextVariant = QStringLiteral("text");

// The Windows build and the mobile ones can be handed a session by another device.
bool offersQrSignIn(AppPlatform platform)
{
    return platform == AppPlatform::android || platform == AppPlatform::windows ||
           platform == AppPlatform::ios;
}

} // namespace

LoginPage::LoginPage(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_stack = new QStackedWidget(this);
    layout->addWidget(m_stack);
    m_signIn = centredScrollingColumn(
        kColumnWidth, kMargin, true, [this](QWidget* parent) { return buildSignInColumn(parent); },
        m_stack);
    m_stack->addWidget(m_signIn);

    m_session = followSessionState(container, m_sessionState, [this] { render(); });
    // Sets the first picture and error colours. It needs the labels made by buildSignInColumn(),
    // so it cannot move above that.
    applyTheme();
    onPaletteChange(this, [this] { applyTheme(); });
}

QWidget* LoginPage::buildSignInColumn(QWidget* parent)
{
    auto* column = new QWidget(parent);
    QVBoxLayout* layout = bareColumn(column, 16);

    m_brand = new QLabel(column);
    m_brand->setObjectName(kBrandKey);
    m_brand->setAccessibleName(QStringLiteral("اوروان"));
    m_brand->setFixedHeight(kBrandHeight);
    m_brand->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_brand);

    auto* card = new SoftCard(nullptr, column);
    card->setPadding(QMargins(kCardPadding, kCardPadding, kCardPadding, kCardPadding));
    auto* cardContent = new QWidget(card);
    // Kept as a member because toggleMode() later inserts the code form into this layout, next to
    // the password form.
    m_cardLayout = bareColumn(cardContent, 8);
    m_passwordForm = buildPasswordForm(cardContent);
    m_cardLayout->addWidget(m_passwordForm);

    m_toggle = keyedButton(kPasswordModeToggleText, kToggleKey, kTextVariant, cardContent);
    connect(m_toggle, &QPushButton::clicked, this, &LoginPage::toggleMode);
    m_cardLayout->addWidget(m_toggle, 0, Qt::AlignHCenter);

    m_qr =
        keyedButton(QStringLiteral("ورود با QR از دستگاه دیگر"), kQrKey, kTextVariant, cardContent);
    // The button is built on every platform and only hidden where a QR sign-in is not offered, so
    // m_qr is set either way.
    m_qr->setVisible(offersQrSignIn(m_container.read(currentAppPlatformProvider)));
    connect(m_qr, &QPushButton::clicked, this, &LoginPage::openQrClaim);
    m_cardLayout->addWidget(m_qr, 0, Qt::AlignHCenter);

    card->setChild(cardContent);
    layout->addWidget(card);

    layout->addWidget(new BuildInfoLabel(m_container, column));
    return column;
}

QWidget* LoginPage::buildPasswordForm(QWidget* parent)
{
    auto* form = new QWidget(parent);
    QVBoxLayout* layout = bareColumn(form, 8);

    m_mobile.field = addMobileField(layout, QStringLiteral("شماره موبایل"), kMobileKey, form);
    m_mobile.error = addFieldError(layout, kMobileErrorKey, form);
    m_password.field = addCaptionedField(layout, QStringLiteral("رمز عبور"), kPasswordKey, form,
                                         FieldDirection::leftToRight);
    makePasswordField(m_password.field);
    m_password.error = addFieldError(layout, kPasswordErrorKey, form);

    // Each field checks itself from the user's first change on.
    connect(m_mobile.field, &QLineEdit::textEdited, this, &LoginPage::validateMobile);
    // Both fields listen to textEdited, which, unlike textChanged, stays silent when code sets the
    // text.
    connect(m_password.field, &QLineEdit::textEdited, this, &LoginPage::validatePassword);
    // setFocus has two overloads; the one without arguments is picked to match returnPressed.
    // Enter thus walks from the number to the password, and from there submits.
    connect(m_mobile.field, &QLineEdit::returnPressed, m_password.field,
            qOverload<>(&QWidget::setFocus));
    connect(m_password.field, &QLineEdit::returnPressed, this, &LoginPage::submit);

    layout->addSpacing(8);
    m_actions = new BusyRow(form);
    QPushButton* signIn = m_actions->addButton(QStringLiteral("ورود"), kSubmitKey);
    connect(signIn, &QPushButton::clicked, this, &LoginPage::submit);
    layout->addWidget(m_actions);

    m_errorLine = errorLine(form, Qt::AlignCenter);
    m_errorLine->setObjectName(kErrorKey);
    layout->addWidget(m_errorLine);
    return form;
}

// Emptiness is tested first so that a blank field gets its own message instead of the one about
// the format. The error is passed on when it is empty too, so the field is updated after a
// correction as well.
bool LoginPage::validateMobile()
{
    // Taken as typed: no digit conversion and no trimming.
    const QString mobile = m_mobile.field->text();
    QString error;
    if (mobile.isEmpty())
        error = QStringLiteral("شماره موبایل را وارد کنید");
    else if (!matchesMobileFormat(mobile))
        error = QStringLiteral("فرمت شماره موبایل صحیح نیست");
    m_mobile.showMarkedError(error);
    return error.isEmpty();
}

bool LoginPage::validatePassword()
{
    const QString error =
        m_password.field->text().isEmpty() ? QStringLiteral("رمز عبور را وارد کنید") : QString();
    m_password.showMarkedError(error);
    return error.isEmpty();
}

void LoginPage::submit()
{
    // Enter in the password field comes here without the button, so the busy row alone would not
    // keep a second login from starting. The controller is asked directly for its present state.
    if (std::holds_alternative<AuthAuthenticating>(m_container.read(authControllerProvider)))
        return;
    // Both checks run before either result is looked at. Joined with && in one expression, a bad
    // number would skip the password check and leave that field unmarked.
    const bool mobileValid = validateMobile();
    const bool passwordValid = validatePassword();
    if (!mobileValid || !passwordValid)
        return;
    runDetached(m_container.read(authControllerProvider.notifier())
                    .login(m_mobile.field->text(), m_password.field->text()));
}

void LoginPage::toggleMode()
{
    // The form's existence is the mode: isCodeMode() tests the same pointer. Being a QPointer, it
    // turns null with the delete below, so the next toggle enters code mode again. The toggle
    // button lives outside the form, so its click handler outlasts the delete.
    if (m_otpForm) {
        // Leaving code mode forgets everything the code form held, its countdown included.
        delete m_otpForm;
        m_passwordForm->show();
        m_toggle->setText(kPasswordModeToggleText);
        m_mobile.field->setFocus(Qt::OtherFocusReason);
        return;
    }
    m_passwordForm->hide();
    m_otpForm = new OtpLoginForm(m_container);
    // The form is made without a parent; inserting it gives it the card's content as parent and
    // owner. The password form sits at index 0, so the code form goes in at 1 and the toggle
    // button moves to 2.
    m_cardLayout->insertWidget(m_cardLayout->indexOf(m_passwordForm) + 1, m_otpForm);
    m_otpForm->show();
    m_toggle->setText(kCodeModeToggleText);
    if (QWidget* first = firstInputField(m_otpForm))
        first->setFocus(Qt::OtherFocusReason);
}

void LoginPage::openQrClaim()
{
    if (m_claimPage)
        return;
    // The claim page holds this callback and may call it late; through the QPointer, a call after
    // the login page is gone does nothing.
    QPointer<LoginPage> self(this);
    m_claimPage = m_container.read(qrLoginClaimPageProvider)(
        m_container, kQrPollInterval,
        [self] {
            if (self)
                self->closeQrClaim();
        },
        m_stack);
    m_stack->addWidget(m_claimPage);
    m_stack->setCurrentWidget(m_claimPage);
}

void LoginPage::closeQrClaim()
{
    if (!m_claimPage)
        return;
    m_stack->setCurrentWidget(m_signIn);
    // This only takes the page out of the stack. The widget still exists as a child, which is why
    // it is hidden and deleted separately.
    m_stack->removeWidget(m_claimPage);
    // It may be closing from inside its own handler (its back button); it has stopped polling.
    m_claimPage->hide();
    m_claimPage->deleteLater();
    // deleteLater() leaves the QPointer set until the event loop gets to it. Without this line
    // openQrClaim() would see the old page until then and refuse to open a new one.
    m_claimPage = nullptr;
}

// Any state other than AuthError empties the line, so a new attempt clears the last failure. This
// also runs in code mode, on the hidden password form; the code form follows the session by
// itself.
void LoginPage::render()
{
    m_actions->setBusy(std::holds_alternative<AuthAuthenticating>(m_sessionState));
    const auto* failed = std::get_if<AuthError>(&m_sessionState);
    setErrorText(m_errorLine, failed ? failed->message : QString());
}

// Path and height come from the same sources as in applyTheme(), so the picture prepared here is
// the one asked for there, provided theme and pixel ratio are still the same.
void LoginPage::prepareBrand(ProviderContainer& container, qreal devicePixelRatio)
{
    prepareBundledPngAtHeight(brandPath(container), kBrandHeight, devicePixelRatio);
}

QString LoginPage::brandPath(ProviderContainer& container)
{
    return assetBundlePath(container, currentOrvaneTheme().dark
                                          ? QStringLiteral("brand/horizontal-lockup-mono-512.png")
                                          : QStringLiteral("brand/horizontal-lockup-512.png"));
}

void LoginPage::applyTheme()
{
    m_brand->setPixmap(
        bundledPngAtHeight(brandPath(m_container), kBrandHeight, devicePixelRatioF()));
    for (QLabel* line : {m_mobile.error, m_password.error, m_errorLine})
        paintErrorLine(line);
}

void LoginPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Typing starts in the first field, unless the user is already somewhere on the page.
    QWidget* focused = window()->focusWidget();
    if (!focused || !isAncestorOf(focused)) {
        // Looking in the current stack page puts the focus in the claim page if that is in front,
        // not in a field hidden behind it.
        if (QWidget* first = firstInputField(m_stack->currentWidget()))
            first->setFocus(Qt::OtherFocusReason);
    }
}

} // namespace orvane
