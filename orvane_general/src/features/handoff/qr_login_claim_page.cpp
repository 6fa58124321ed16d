#include "features/handoff/qr_login_claim_page.h"

#include "api/connection_status.h"
#include "auth/auth_controller.h"
#include "formatting/latin_digits.h"
#include "handoff/handoff_exception.h"
#include "handoff/handoff_repository.h"
#include "handoff/models/handoff_models.h"
#include "platform/async/guarded.h"
#include "platform/ui/detached.h"
#include "providers/auth_providers.h"
#include "providers/core_providers.h"
#include "providers/handoff_providers.h"
#include "widgets/form_parts.h"
#include "widgets/orvane_sub_page_app_bar.h"
#include "widgets/progress_spinner.h"
#include "widgets/text_input_filter.h"
#include "widgets/theme_application.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace orvane {
namespace {

constexpr int kColumnWidth = 420;
constexpr int kMargin = 24;

const QString kIncompleteCodeText = QStringLiteral("کد را کامل وارد کنید.");
const QString kExpiredText = QStringLiteral("کد منقضی شد. دوباره امتحان کنید.");
const QString kDeniedText = QStringLiteral("ورود در دستگاه دیگر رد شد.");
const QString kIncompleteSignInText = QStringLiteral("ورود کامل نشد. دوباره امتحان کنید.");

bool allowedInCode(QChar ch)
{
    const char16_t unit = ch.unicode();
    return (unit >= u'A' && unit <= u'Z') || (unit >= u'a' && unit <= u'z') ||
           (unit >= u'0' && unit <= u'9') || (unit >= 0x06F0 && unit <= 0x06F9) ||
           (unit >= 0x0660 && unit <= 0x0669) || unit == u' ' || unit == u'-';
}

QString devicePlatformName(AppPlatform platform)
{
    switch (platform) {
    case AppPlatform::android:
        return QStringLiteral("android");
    case AppPlatform::ios:
        return QStringLiteral("ios");
    default:
        return QStringLiteral("windows");
    }
}

bool isPresent(const std::optional<QString>& text)
{
    return text && !text->isEmpty();
}

} // namespace

QrLoginClaimPage::QrLoginClaimPage(ProviderContainer& container,
                                   std::chrono::milliseconds pollInterval, QWidget* parent)
    : QWidget(parent), m_container(container), m_clock(*container.read(clockProvider)),
      m_pollInterval(pollInterval)
{
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);

    auto* appBar = new OrvaneSubPageAppBar(QStringLiteral("ورود با QR"), nullptr, this);
    appBar->setBackAction([this] { leave(); });
    page->addWidget(appBar);

    auto* column = new QWidget;
    page->addWidget(centredScrollingColumn(column, kColumnWidth, kMargin, false), 1);

    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);

    auto* intro = new QLabel(
        QStringLiteral(
            "در دستگاهی که قبلاً وارد شده‌اید، «دانلود و نسخه‌ها ← نمایش "
            "کد ورود» را باز "
            "کنید. بعد کد را اینجا اسکن یا وارد کنید."),
        column);
    intro->setTextFormat(Qt::PlainText);
    intro->setWordWrap(true);
    intro->setAlignment(Qt::AlignCenter);
    intro->setFont(currentOrvaneTheme().font(TextRole::bodyLarge));
    layout->addWidget(intro);

    m_waitingRow = new QWidget(column);
    m_waitingRow->setObjectName(kWaitingKey);
    auto* waiting = new QVBoxLayout(m_waitingRow);
    waiting->setContentsMargins(0, 8, 0, 8);
    waiting->setSpacing(12);
    waiting->addWidget(new ProgressSpinner(36, m_waitingRow), 0, Qt::AlignHCenter);
    auto* waitingText = new QLabel(QStringLiteral("منتظر تأیید در دستگاه دیگر…"), m_waitingRow);
    waitingText->setAlignment(Qt::AlignCenter);
    waitingText->setProperty("orvaneTone", QStringLiteral("variant"));
    waiting->addWidget(waitingText);
    layout->addWidget(m_waitingRow);

    m_form = new QWidget(column);
    auto* form = new QVBoxLayout(m_form);
    form->setContentsMargins(0, 0, 0, 0);
    form->setSpacing(8);
    form->addWidget(fieldCaption(QStringLiteral("کد ورود"), m_form));
    m_code = new QLineEdit(m_form);
    m_code->setObjectName(kCodeKey);
    m_code->setAccessibleName(QStringLiteral("کد ورود"));
    m_code->setLayoutDirection(Qt::LeftToRight);
    m_code->setAlignment(Qt::AlignCenter);
    m_code->setInputMethodHints(Qt::ImhPreferUppercase | Qt::ImhNoPredictiveText |
                                Qt::ImhNoAutoUppercase);
    QFont codeFont = currentOrvaneTheme().font(TextRole::titleMedium);
    codeFont.setLetterSpacing(QFont::AbsoluteSpacing, 4);
    m_code->setFont(codeFont);
    installInputFilters(m_code,
                        {allowCharacters(allowedInCode), upperCase(), maxLength(kMaxCodeLength)});
    connect(m_code, &QLineEdit::returnPressed, this,
            [this] { runDetached(submit(m_code->text())); });
    form->addWidget(m_code);
    form->addSpacing(8);
    m_submit = new QPushButton(QStringLiteral("ادامه"), m_form);
    m_submit->setObjectName(kSubmitKey);
    m_submit->setCursor(Qt::PointingHandCursor);
    m_submit->setFixedHeight(BusyRow::kHeight);
    connect(m_submit, &QPushButton::clicked, this, [this] { runDetached(submit(m_code->text())); });
    form->addWidget(m_submit);
    layout->addWidget(m_form);

    m_errorLine = errorLine(column, Qt::AlignCenter);
    m_errorLine->setObjectName(kErrorKey);
    layout->addWidget(m_errorLine);

    render();
}

QString QrLoginClaimPage::normalizeCode(const QString& text)
{
    static const QRegularExpression kGaps(QStringLiteral("[\\s-]+"));
    return toLatinDigits(text).remove(kGaps).toUpper();
}

QCoro::Task<> QrLoginClaimPage::submit(QString text)
{
    try {
        if (m_waiting)
            co_return;
        const QString code = normalizeCode(text);
        if (code.size() < kMinCodeLength) {
            m_error = kIncompleteCodeText;
            render();
            co_return;
        }
        m_error.reset();
        m_waiting = true;
        render();

        const auto handoff = m_container.read(handoffRepositoryProvider);
        const QString device = devicePlatformName(m_container.read(currentAppPlatformProvider));
        std::optional<QString> claim;
        std::optional<QString> failure;
        try {
            auto claiming = handoff->qrClaim(code, device);
            claim = co_await guarded(this, std::move(claiming));
        } catch (const HandoffException& refused) {
            failure = refused.message();
        } catch (...) {
            failure = hubNoAnswerText();
        }
        if (failure) {
            fail(*failure);
            co_return;
        }
        m_claimId = claim;
        m_deadline = m_clock.now().addSecs(kClaimDeadline.count());
        m_pollTimer = m_clock.periodic(m_pollInterval, [this] { runDetached(poll()); });
    } catch (...) {
        fail(hubNoAnswerText());
    }
}

QCoro::Task<> QrLoginClaimPage::poll()
{
    try {
        if (!m_claimId)
            co_return;
        if (m_deadline && m_clock.now() > *m_deadline) {
            fail(kExpiredText);
            co_return;
        }
        const QString claim = *m_claimId;
        const auto handoff = m_container.read(handoffRepositoryProvider);
        std::optional<QrPoll> answer;
        try {
            auto polling = handoff->qrPoll(claim);
            answer = co_await guarded(this, std::move(polling));
        } catch (...) {
            // The next tick asks again, until the deadline.
        }
        if (!answer)
            co_return;
        // Ticks do not wait for each other: an answer for a claim that has ended since (failed,
        // approved already, or replaced by a new one) changes nothing.
        if (!m_waiting || m_claimId != claim)
            co_return;
        switch (answer->state) {
        case QrState::approved: {
            m_pollTimer.cancel();
            if (!isPresent(answer->mobile) || !isPresent(answer->ticket)) {
                fail(kIncompleteSignInText);
                co_return;
            }
            m_claimId.reset();
            AuthController& session = m_container.read(authControllerProvider.notifier());
            // The session reports its own outcome; the page only leaves.
            auto signingIn = session.login(*answer->mobile, *answer->ticket);
            co_await guarded(this, std::move(signingIn));
            leave();
            break;
        }
        case QrState::denied:
            fail(kDeniedText);
            break;
        case QrState::expired:
            fail(kExpiredText);
            break;
        case QrState::waiting:
        case QrState::claimed:
            break;
        }
    } catch (...) {
        // Nothing escapes a tick; the deadline still ends the wait.
    }
}

void QrLoginClaimPage::leave()
{
    // Polling ends now, not when the owner gets round to deleting the page.
    m_pollTimer.cancel();
    m_claimId.reset();
    emit closed();
}

void QrLoginClaimPage::fail(const QString& text)
{
    m_pollTimer.cancel();
    m_waiting = false;
    m_error = text;
    render();
}

void QrLoginClaimPage::render()
{
    m_waitingRow->setVisible(m_waiting);
    m_form->setVisible(!m_waiting);
    setErrorText(m_errorLine, m_error.value_or(QString()));
}

void QrLoginClaimPage::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::PaletteChange)
        paintErrorLine(m_errorLine);
    QWidget::changeEvent(event);
}

} // namespace orvane
