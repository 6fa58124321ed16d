/*
 * Runs the signed-in side of a sign-in by code: it shows the code, then asks whether the device
 * that claimed it may enter. A QrApproveController owns the progress, and each of its changed
 * signals leads to render(), which picks one of four stacked pages from the phase. The usual path
 * goes from loading to waiting to claimed and ends on the message page; an expired code or a
 * failure lands on that page too, with a button that starts over. The constructor starts the
 * controller once the pages are built and the destructor stops it.
 */
#include "features/handoff/qr_login_approve_view.h"

#include "foundation/foundation_providers.h"
#include "handoff/handoff_providers.h"
#include "platform/ui/modal.h"
#include "widgets/home_card_parts.h"
#include "widgets/material_icons.h"
#include "widgets/progress_spinner.h"
#include "widgets/qr_code_view.h"
#include "widgets/theme_application.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace orvane {
namespace {

using namespace std::chrono_literals;

QLabel* centredText(const QString& text, TextRole role, QWidget* parent)
{
    auto* label = homeText(text, role, currentOrvaneTheme().scheme.onSurface, false, parent);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

} // namespace

QrLoginApproveView::QrLoginApproveView(ProviderContainer& container,
                                       std::chrono::milliseconds pollInterval,
                                       std::function<void()> close, QWidget* parent)
    : QWidget(parent),
      m_controller(new QrApproveController(container.read(qrApproveSourceProvider),
                                           *container.read(clockProvider), pollInterval, this)),
      m_close(std::move(close))
{
    setObjectName(kObjectName);
    const OrvaneTheme& theme = currentOrvaneTheme();
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(24, 8, 24, 24);
    m_stack = new QStackedWidget(this);
    outer->addWidget(m_stack);

    m_loading = new QWidget(m_stack);
    auto* loading = new QVBoxLayout(m_loading);
    loading->addWidget(new ProgressSpinner(36, m_loading), 0, Qt::AlignCenter);
    m_loading->setMinimumHeight(200);

    m_waiting = new QWidget(m_stack);
    auto* waiting = new QVBoxLayout(m_waiting);
    waiting->setSpacing(16);
    waiting->addWidget(centredText(
        QStringLiteral("در دستگاه جدید، «ورود با QR» را باز کنید و این کد را اسکن کنید (یا کد "
                       "زیر را بنویسید)."),
        TextRole::bodyLarge, m_waiting));
    // Empty for now; render() sets the payload when the state holds a created code.
    m_image = new QrCodeView(QString(), 200, QStringLiteral("کد QR ورود"), m_waiting);
    m_image->setObjectName(kCodeImageKey);
    waiting->addWidget(m_image, 0, Qt::AlignHCenter);
    m_codeText = new QLabel(m_waiting);
    m_codeText->setObjectName(kCodeTextKey);
    // The text can be selected and copied, and a copy carries the space that groupedCode() puts
    // in. normalizeCode() on the claim page takes it out again.
    m_codeText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_codeText->setLayoutDirection(Qt::LeftToRight);
    m_codeText->setAlignment(Qt::AlignCenter);
    QFont codeFont = theme.font(TextRole::headlineMedium);
    codeFont.setLetterSpacing(QFont::AbsoluteSpacing, 4);
    m_codeText->setFont(codeFont);
    waiting->addWidget(m_codeText);
    auto* note = homeText(
        QStringLiteral(
            "این کد ۲ دقیقه اعتبار دارد و فقط یک‌بار کار می‌کند."),
        TextRole::bodySmall, mutedColor(), false, m_waiting);
    note->setAlignment(Qt::AlignCenter);
    waiting->addWidget(note);

    m_claimed = new QWidget(m_stack);
    auto* claimed = new QVBoxLayout(m_claimed);
    claimed->setSpacing(12);
    claimed->addWidget(
        materialIconLabel(QStringLiteral("devices"), theme.scheme.primary, 48, m_claimed), 0,
        Qt::AlignHCenter);
    m_claimedTitle =
        homeText(QString(), TextRole::titleLarge, theme.scheme.onSurface, true, m_claimed);
    m_claimedTitle->setObjectName(kClaimedKey);
    m_claimedTitle->setAlignment(Qt::AlignCenter);
    claimed->addWidget(m_claimedTitle);
    claimed->addWidget(centredText(
        QStringLiteral(
            "اگر خودتان این ورود را خواسته‌اید تأیید کنید. اگر نه، «رد کردن» را "
            "بزنید."),
        TextRole::bodyMedium, m_claimed));
    auto* decisions = new QHBoxLayout;
    decisions->setSpacing(12);
    m_deny = new QPushButton(QStringLiteral("رد کردن"), m_claimed);
    m_deny->setObjectName(kDenyKey);
    m_deny->setProperty("orvaneVariant", QStringLiteral("outlined"));
    m_approve = new QPushButton(QStringLiteral("تأیید ورود"), m_claimed);
    m_approve->setObjectName(kApproveKey);
    decisions->addWidget(m_deny, 1);
    decisions->addWidget(m_approve, 1);
    claimed->addLayout(decisions);
    // The buttons only pass the decision on. The page does not change here but in render(), when
    // the controller reports its new state.
    connect(m_deny, &QPushButton::clicked, this, [this] { m_controller->decide(false); });
    connect(m_approve, &QPushButton::clicked, this, [this] { m_controller->decide(true); });

    m_message = new QWidget(m_stack);
    m_message->setObjectName(kMessageKey);
    auto* message = new QVBoxLayout(m_message);
    message->setSpacing(16);
    m_messageIcon = new QLabel(m_message);
    m_messageIcon->setAlignment(Qt::AlignCenter);
    message->addWidget(m_messageIcon);
    m_messageText = centredText(QString(), TextRole::bodyLarge, m_message);
    message->addWidget(m_messageText);
    m_messageButton = new QPushButton(m_message);
    m_messageButton->setObjectName(kMessageButtonKey);
    message->addWidget(m_messageButton, 0, Qt::AlignHCenter);
    // One connection serves all the messages: the button runs whatever action showMessage() stored
    // last, so nothing has to be reconnected from phase to phase.
    connect(m_messageButton, &QPushButton::clicked, this, [this] {
        // Empty until the first message; calling an empty std::function would throw.
        if (m_messageAction)
            m_messageAction();
    });

    for (QWidget* page : {m_loading, m_waiting, m_claimed, m_message})
        m_stack->addWidget(page);

    // Connected before start(), so a change reported during that call already reaches render().
    // The render() in between shows the page for the controller's initial state.
    connect(m_controller, &QrApproveController::changed, this, [this] { render(); });
    render();
    m_controller->start();
}

QrLoginApproveView::~QrLoginApproveView()
{
    // The controller is a child of this widget and is deleted by the base class after this body,
    // so the pointer is still good. Stopping it here ends the polling before the members that
    // render() uses are destroyed.
    m_controller->stop();
}

// Only for the eye: "ABCD1234" becomes "ABCD 1234", while a code of four characters or fewer stays
// as it is, without a trailing space. The QR image is made from the payload, not from this text.
QString QrLoginApproveView::groupedCode(const QString& code)
{
    if (code.size() <= 4)
        return code;
    return code.left(4) + u' ' + code.mid(4);
}

// Replaces icon, text, button and action together, so the button cannot run an action left over
// from an earlier phase. The page is brought forward last, when its content is complete.
void QrLoginApproveView::showMessage(const QString& icon, const QString& text,
                                     const QString& button, std::function<void()> action)
{
    m_messageIcon->setPixmap(
        materialIcon(icon, currentOrvaneTheme().scheme.primary, 48).pixmap(48, 48));
    m_messageText->setText(text);
    m_messageButton->setText(button);
    m_messageAction = std::move(action);
    m_stack->setCurrentWidget(m_message);
}

// Sets up the page from the state alone and does not rely on the phase before it, so a restart can
// lead from a message back to loading.
void QrLoginApproveView::render()
{
    const QrApproveState& state = m_controller->state();
    // Kept in m_messageAction, a member of this view, so the captured pointer is not held longer
    // than the view exists.
    const auto restart = [this] { m_controller->start(); };
    // There is no default case, so a compiler can warn about a phase that is not handled; at run
    // time such a phase would leave the current page up.
    switch (state.phase) {
    case QrApprovePhase::loading:
        m_stack->setCurrentWidget(m_loading);
        break;
    case QrApprovePhase::waiting:
        // The code is optional in the state, so it is tested before it is read; without one the
        // page keeps what it showed last.
        if (state.created) {
            m_image->setData(state.created->payload());
            m_codeText->setText(groupedCode(state.created->code));
        }
        m_stack->setCurrentWidget(m_waiting);
        break;
    case QrApprovePhase::claimed:
        m_claimedTitle->setText(QStringLiteral("ورود با ") + qrDeviceLabel(state.device));
        // Both buttons go off while the controller is busy, so a decision under way cannot be
        // followed by the opposite one. They come back if the phase is still claimed when busy
        // ends.
        m_approve->setEnabled(!state.busy);
        m_deny->setEnabled(!state.busy);
        m_stack->setCurrentWidget(m_claimed);
        break;
    case QrApprovePhase::done:
        // Once a decision is made the button closes the view; after an expiry or a failure it
        // starts again. m_close is passed as a copy and stays usable for a later message.
        showMessage(QStringLiteral("check_circle"),
                    QStringLiteral(
                        "ورود تأیید شد. دستگاه جدید وارد می‌شود."),
                    QStringLiteral("بستن"), m_close);
        break;
    case QrApprovePhase::denied:
        showMessage(QStringLiteral("block"), QStringLiteral("ورود رد شد."), QStringLiteral("بستن"),
                    m_close);
        break;
    case QrApprovePhase::expired:
        // An error text from the state takes precedence; the text here is the fallback when there
        // is none.
        showMessage(QStringLiteral("timer_off"),
                    state.error.value_or(QStringLiteral("کد منقضی شد.")),
                    QStringLiteral("ساخت کد تازه"), restart);
        break;
    case QrApprovePhase::failed:
        showMessage(QStringLiteral("cloud_off"),
                    state.error.value_or(QStringLiteral("خطا در برقراری ارتباط با سرور.")),
                    QStringLiteral("تلاش دوباره"), restart);
        break;
    }
}

QCoro::Task<> showQrLoginApprove(QWidget* anchor, ProviderContainer& container)
{
    ProviderContainer* scope = &container;
    // The view knows only a plain callback; the lambda turns it into closing the sheet. The value
    // true just ends the wait, since the result is not used below. The container is held by
    // pointer and must outlive the sheet.
    ModalBuilder<bool> build = [scope](ModalCloser<bool> closer) -> QWidget* {
        return new QrLoginApproveView(*scope, 2s, [closer] { closer.close(true); });
    };
    co_await showSheet<bool>(anchor, std::move(build), SheetOptions{.maxWidth = 480});
}

} // namespace orvane
