/*
 * Puts the download link within reach of another device and helps with the install there.
 * SendLinkButton draws one controller state: a press only calls the controller, whose change
 * signal leads back to render(), which decides what is visible. DownloadQrCard embeds that button
 * beside a QR code and a copy action for one link, and shows or hides the code by its own width.
 * InstallGuide stands alone: it looks up a platform's steps once, at construction, and folds them
 * under a toggle.
 */
#include "features/version/download_qr_card.h"

#include "handoff/handoff_providers.h"
#include "handoff/send_link_controller.h"
#include "platform/ui/snack_bar_host.h"
#include "widgets/form_parts.h"
#include "widgets/home_card_parts.h"
#include "widgets/kit/bare_layout.h"
#include "widgets/kit/event_hook.h"
#include "widgets/material_icons.h"
#include "widgets/progress_spinner.h"
#include "widgets/qr_code_view.h"
#include "widgets/soft_card.h"
#include "widgets/theme_application.h"

#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvane {
namespace {

using namespace std::chrono_literals;

QString platformName(AppPlatform platform)
{
    switch (platform) {
    case AppPlatform::android:
        return QStringLiteral("android");
    case AppPlatform::windows:
        return QStringLiteral("windows");
    case AppPlatform::web:
        return QStringLiteral("web");
    case AppPlatform::ios:
        return QStringLiteral("ios");
    case AppPlatform::other:
        break;
    }
    return QStringLiteral("other");
}

struct Guide
{
    QString title;
    QStringList steps;
};

// An empty result is what makes InstallGuide stay hidden and report no steps, so a platform gains
// a guide by gaining a case here.
std::optional<Guide> guideFor(AppPlatform platform)
{
    switch (platform) {
    case AppPlatform::android:
        return Guide{
            QStringLiteral("بعد از دانلود نصب نمی‌شود؟"),
            {QStringLiteral("فایل دانلودشده را باز کنید."),
             QStringLiteral(
                 "اگر گوشی پیام «نصب از منبع ناشناس» داد، «تنظیمات» را "
                 "بزنید و اجازه‌ی نصب برای همان مرورگر را روشن کنید."),
             QStringLiteral("برگردید و «نصب» را بزنید.")}};
    case AppPlatform::windows:
        return Guide{QStringLiteral("ویندوز هشدار داد؟"),
                     {QStringLiteral("اگر ویندوز پیام «Windows protected your PC» نشان داد، "
                                     "روی «More info» بزنید."),
                      QStringLiteral("سپس «Run anyway» را بزنید و مراحل نصب را ادامه دهید.")}};
    default:
        return std::nullopt;
    }
}

} // namespace

// The controller is a child of this widget and goes away with it. The provider is read once, here,
// and its value is handed to the controller.
SendLinkButton::SendLinkButton(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_controller(new SendLinkController(container.read(sendLinkProvider), this))
{
    const OrvaneTheme& theme = currentOrvaneTheme();
    QVBoxLayout* column = bareColumn(this, 6);

    m_send = new QPushButton(materialIcon(QStringLiteral("send"), theme.scheme.primary, 18),
                             QStringLiteral("ارسال لینک برای من"), this);
    m_send->setObjectName(kButtonKey);
    // Kept because render() clears the button's icon while a send runs and needs this one to put
    // back.
    m_sendIcon = m_send->icon();
    // In the icon's place while a send runs.
    m_sendSpinner = new ProgressSpinner(16, m_send);
    m_send->setProperty("orvaneVariant", QStringLiteral("outlined"));
    // The flag asks for SMS: false here, true on the second button.
    connect(m_send, &QPushButton::clicked, this, [this] { m_controller->send(false); });
    column->addWidget(m_send, 0, Qt::AlignLeading);

    m_sent = new QWidget(this);
    m_sent->setObjectName(kSentKey);
    QHBoxLayout* sent = bareRow(m_sent, 8);
    sent->addWidget(homeIcon(QStringLiteral("check_circle"), theme.scheme.primary, 20, m_sent), 0,
                    Qt::AlignTop);
    m_sentText = homeText(QString(), TextRole::bodyMedium, theme.scheme.onSurface, false, m_sent);
    m_sentText->setWordWrap(true);
    sent->addWidget(m_sentText, 1);
    column->addWidget(m_sent);

    m_sms = new QPushButton(QStringLiteral("به بله دسترسی ندارم؟ ارسال با پیامک"), this);
    m_sms->setObjectName(kSmsKey);
    m_sms->setProperty("orvaneVariant", QStringLiteral("text"));
    connect(m_sms, &QPushButton::clicked, this, [this] { m_controller->send(true); });
    column->addWidget(m_sms, 0, Qt::AlignLeading);

    m_error = errorLine(this, Qt::AlignLeading);
    m_error->setObjectName(kErrorKey);
    m_error->setFont(theme.font(TextRole::bodySmall));
    column->addWidget(m_error);

    connect(m_controller, &SendLinkController::changed, this, [this] { render(); });
    // The signal reports later changes, so the first state is drawn by hand. render() uses the
    // child widgets made above, so they must exist by now.
    render();
    onPaletteChange(this, [this] { paintErrorLine(m_error); });
}

// The state's channel picks one of three views: no channel shows the send button; a channel other
// than kSms shows the confirmation with the SMS button as a second way; kSms shows the
// confirmation alone.
void SendLinkButton::render()
{
    const SendLinkState& state = m_controller->state();
    const bool sent = state.channel.has_value();
    const bool bySms = sent && *state.channel == SendLinkController::kSms;
    m_send->setVisible(!sent);
    m_send->setEnabled(!state.busy);
    // Once something was sent the send button is hidden, so a running SMS send shows only as a
    // disabled SMS button.
    m_sendSpinner->setVisible(state.busy && !sent);
    // The spinner sits in no layout and is placed by hand, 14 pixels from the leading edge. Right
    // to left, its width of 16 is added: on a button 120 wide x is 90, and the spinner ends at
    // 106, 14 short of the edge.
    m_sendSpinner->move(isRightToLeft() ? m_send->width() - 30 : 14,
                        (m_send->height() - m_sendSpinner->height()) / 2);
    m_send->setIcon(state.busy ? QIcon() : m_sendIcon);
    m_sent->setVisible(sent);
    m_sentText->setText(
        bySms
            ? QStringLiteral(
                  "لینک با پیامک به شماره‌ی خودتان فرستاده شد. روی گوشی باز کنید.")
            : QStringLiteral("لینک در بله برایتان فرستاده شد. روی گوشی باز کنید."));
    m_sms->setVisible(sent && !bySms);
    m_sms->setEnabled(!state.busy);
    // Set on each render, so an error from an earlier attempt goes as soon as the state no longer
    // carries it.
    setErrorText(m_error, state.error.value_or(QString()));
}

// The link is moved into m_link first, so the body must use m_link; the copy action reads it again
// on each press.
DownloadQrCard::DownloadQrCard(ProviderContainer& container, QString link, QWidget* parent)
    : QWidget(parent), m_link(std::move(link))
{
    setObjectName(kKey);
    const OrvaneTheme& theme = currentOrvaneTheme();
    auto* outer = bareColumn(this);
    auto* body = new QWidget;
    QHBoxLayout* row = bareRow(body, 16);
    m_qr = new QrCodeView(m_link, 168, QStringLiteral("کد QR دانلود"), body);
    m_qr->setObjectName(kQrKey);
    row->addWidget(m_qr, 0, Qt::AlignTop);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(8);
    auto* title = homeText(QStringLiteral("روی گوشی یا کامپیوتر دیگر هم داشته باشید"),
                           TextRole::titleMedium, theme.scheme.onSurface, true, body);
    title->setWordWrap(true);
    texts->addWidget(title);
    m_hint = homeText(QString(), TextRole::bodyMedium, mutedColor(), false, body);
    m_hint->setObjectName(kHintKey);
    m_hint->setWordWrap(true);
    texts->addWidget(m_hint);
    texts->addWidget(new SendLinkButton(container, body));
    auto* copy = new QPushButton(materialIcon(QStringLiteral("link"), theme.scheme.primary, 18),
                                 QStringLiteral("کپی لینک"), body);
    copy->setObjectName(kCopyKey);
    copy->setProperty("orvaneVariant", QStringLiteral("text"));
    // The link reaches the clipboard even when the window has no snack-bar host; only the
    // confirmation is then left out.
    connect(copy, &QPushButton::clicked, this, [this] {
        QApplication::clipboard()->setText(m_link);
        if (SnackBarHost* snackBars = SnackBarHost::of(this))
            snackBars->show(SnackBar{.text = QStringLiteral("لینک کپی شد."), .duration = 4s});
    });
    texts->addWidget(copy, 0, Qt::AlignLeading);
    texts->addStretch(1);
    row->addLayout(texts, 1);

    auto* card = new SoftCard(body, this);
    card->setPadding(QMargins(16, 16, 16, 16));
    outer->addWidget(card);
    // Gives the hint its text before any resize event arrives. It needs m_qr and m_hint, so it
    // comes after both are made.
    layOut(width());
}

void DownloadQrCard::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layOut(width());
}

void DownloadQrCard::layOut(int width)
{
    // The limit itself counts as wide: 520 shows the code, while 519 hides it and swaps the hint,
    // since there is no code to point a camera at.
    const bool wide = width >= kWideFrom;
    m_qr->setVisible(wide);
    m_hint->setText(
        wide ? QStringLiteral("دوربین گوشی را روی کد بگیرید؛ مستقیم به دانلودِ مناسب گوشی "
                              "می‌رسید.")
             : QStringLiteral("لینک را برای خودتان بفرستید و روی دستگاه دیگر باز کنید."));
}

// For android this gives install-guide-android, and the constructor names the toggle
// install-guide-android-toggle. A platform without steps still gets its key.
QString InstallGuide::keyFor(AppPlatform platform)
{
    return QStringLiteral("install-guide-") + platformName(platform);
}

InstallGuide::InstallGuide(AppPlatform platform, QWidget* parent) : QWidget(parent)
{
    setObjectName(keyFor(platform));
    const std::optional<Guide> guide = guideFor(platform);
    QVBoxLayout* column = bareColumn(this, 6);
    if (!guide) {
        // Takes no space.
        hide();
        // Leaves m_steps null, which is what hasSteps() reports. The explicit hide() also keeps
        // the widget hidden when its parent is shown.
        return;
    }
    const OrvaneTheme& theme = currentOrvaneTheme();
    auto* toggle = new QToolButton(this);
    toggle->setObjectName(objectName() + QStringLiteral("-toggle"));
    toggle->setText(guide->title);
    toggle->setCheckable(true);
    toggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    toggle->setAutoRaise(true);
    toggle->setCursor(Qt::PointingHandCursor);
    toggle->setStyleSheet(QStringLiteral("color: %1;").arg(theme.scheme.primary.name()));
    toggle->setIcon(materialIcon(QStringLiteral("expand_more"), theme.scheme.primary, 20));
    column->addWidget(toggle, 0, Qt::AlignLeading);

    m_steps = new QWidget(this);
    auto* steps = new QVBoxLayout(m_steps);
    steps->setContentsMargins(8, 0, 8, 4);
    steps->setSpacing(8);
    for (int i = 0; i < guide->steps.size(); ++i) {
        auto* row = new QHBoxLayout;
        row->setSpacing(10);
        auto* number = homeText(QString::number(i + 1), TextRole::labelSmall,
                                theme.scheme.onPrimary, true, m_steps);
        number->setFixedSize(20, 20);
        number->setAlignment(Qt::AlignCenter);
        number->setStyleSheet(QStringLiteral("background: %1; border-radius: 10px;")
                                  .arg(theme.scheme.primary.name()));
        row->addWidget(number, 0, Qt::AlignTop);
        auto* text =
            homeText(guide->steps[i], TextRole::bodyMedium, theme.scheme.onSurface, false, m_steps);
        text->setWordWrap(true);
        row->addWidget(text, 1);
        steps->addLayout(row);
    }
    // Starts folded, matching the unchecked toggle. Hidden explicitly, the steps stay so when the
    // guide itself is shown.
    m_steps->hide();
    column->addWidget(m_steps);
    // The toggle is a child of this widget, so the captured pointer is valid whenever the signal
    // fires. The theme is read anew on each change, so the arrow takes the colour in force then.
    connect(toggle, &QToolButton::toggled, this, [this, toggle](bool open) {
        m_steps->setVisible(open);
        toggle->setIcon(
            materialIcon(open ? QStringLiteral("expand_less") : QStringLiteral("expand_more"),
                         currentOrvaneTheme().scheme.primary, 20));
    });
}

} // namespace orvane
