/*
 * Follows one remote card payment in a single column of widgets that is built once and then shown,
 * hidden and refilled. The constructor connects the flow's changed signal to render() and calls it
 * once, so the sheet is already right before anything starts. The first show event starts the
 * flow, and from then on each change leads back into render(), which reads phase, request and
 * message afresh. The buttons either ask the flow to cancel or hand a result to the close
 * callback; a paid phase closes the sheet by itself after a delay. The flow is held weakly, so
 * each use of it is checked first.
 */
#include "features/treasury/pos_remote_sheet.h"

#include "formatting/isolated_code.h"
#include "formatting/money_format.h"
#include "platform/ui/detached.h"
#include "widgets/kit/event_hook.h"
#include "widgets/material_icons.h"
#include "widgets/money_formatter_scope.h"
#include "widgets/progress_spinner.h"
#include "widgets/theme_application.h"

#include <QAccessible>
#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvane {

namespace {

constexpr int kIconSize = 48;

// `icon` points at a string literal, so the mark can be copied freely. The name is later read as
// Latin-1 and must stay within that range.
struct PhaseMark
{
    const char* icon;
    QColor colour;
};

// Nothing for the following phases, which show the spinner instead.
std::optional<PhaseMark> markOf(PosFlowPhase phase, const OrvaneColorScheme& scheme)
{
    // There is no default label, so a compiler can warn when a phase is added without a mark. The
    // final return serves only values outside the list.
    switch (phase) {
    case PosFlowPhase::starting:
    case PosFlowPhase::waitingTerminal:
    case PosFlowPhase::waitingCard:
        return std::nullopt;
    case PosFlowPhase::paid:
        return PhaseMark{"check_circle", scheme.primary};
    // Both outcomes look alike here; titleOf() is what tells a payment that did not go through
    // from one that did not start.
    case PosFlowPhase::failed:
    case PosFlowPhase::error:
        return PhaseMark{"error_outline", scheme.error};
    case PosFlowPhase::cancelled:
        return PhaseMark{"cancel", scheme.onSurfaceVariant};
    case PosFlowPhase::expired:
        return PhaseMark{"timer_off", scheme.error};
    case PosFlowPhase::unresolved:
        return PhaseMark{"warning_amber", scheme.tertiary};
    }
    return std::nullopt;
}

QLabel* centredLabel(const QString& key, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(key);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    // The flow's message and the reference number pass through these labels, so any markup in them
    // is shown as typed instead of being interpreted.
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

QString PosRemoteSheet::titleOf(PosFlowPhase phase)
{
    switch (phase) {
    case PosFlowPhase::starting:
        return QStringLiteral("در حال ارسال به کارت‌خوان…");
    case PosFlowPhase::waitingTerminal:
        return QStringLiteral("در حال رساندن به کارت‌خوان…");
    case PosFlowPhase::waitingCard:
        return QStringLiteral("منتظر کارت مشتری…");
    case PosFlowPhase::paid:
        return QStringLiteral("پرداخت شد");
    case PosFlowPhase::failed:
        return QStringLiteral("پرداخت انجام نشد");
    case PosFlowPhase::cancelled:
        return QStringLiteral("لغو شد");
    case PosFlowPhase::expired:
        return QStringLiteral("مهلت تمام شد");
    case PosFlowPhase::unresolved:
        return QStringLiteral("نتیجه نیاز به بررسی دارد");
    case PosFlowPhase::error:
        return QStringLiteral("شروع نشد");
    }
    return {};
}

std::optional<QString> PosRemoteSheet::hintOf(PosFlowPhase phase)
{
    // Unlike titleOf(), this switch has a default: a newly added phase gets no hint, and no
    // compiler warning points it out.
    switch (phase) {
    case PosFlowPhase::waitingTerminal:
        return QStringLiteral("صفحه‌ی کارت روی دستگاه باز می‌شود.");
    case PosFlowPhase::waitingCard:
        return QStringLiteral("مشتری حدود ۲۰ ثانیه برای وارد کردن رمز وقت دارد. برای لغو، روی "
                              "خود کارت‌خوان «انصراف» بزنید.");
    case PosFlowPhase::expired:
        return QStringLiteral(
            "کارت‌خوان پاسخ نداد. روشن بودن و اینترنتش را بررسی کنید.");
    case PosFlowPhase::unresolved:
        return QStringLiteral(
            "رسید چاپی کارت‌خوان و پیامک بانک را ببینید؛ اگر پول کم شده، "
            "دریافت را روی فاکتور دستی ثبت کنید.");
    default:
        return std::nullopt;
    }
}

QString PosRemoteSheet::referenceLine(const QString& refNum)
{
    // A number with dashes or Latin letters keeps its order.
    return QStringLiteral("شماره‌ی پیگیری: ") + isolatedCode(refNum);
}

PosRemoteSheet::PosRemoteSheet(PosRemoteFlow& flow, Clock& clock, std::function<void(bool)> close,
                               QWidget* parent)
    : QWidget(parent), m_flow(&flow), m_clock(clock), m_close(std::move(close))
{
    setObjectName(kKey);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 16, 24, 24);
    column->setSpacing(12);

    // Spinner and icon take turns in the same spot, as render() shows exactly one of them. Both
    // get kIconSize so that the swap does not shift the text below.
    m_spinner = new ProgressSpinner(kIconSize, this);
    column->addWidget(m_spinner, 0, Qt::AlignHCenter);
    m_icon = new QLabel(this);
    m_icon->setFixedSize(kIconSize, kIconSize);
    column->addWidget(m_icon, 0, Qt::AlignHCenter);

    m_title = centredLabel(kTitleKey, this);
    column->addWidget(m_title);
    m_amount = centredLabel(kAmountKey, this);
    column->addWidget(m_amount);
    m_hint = centredLabel(kHintKey, this);
    m_hint->setProperty("orvaneTone", QStringLiteral("variant"));
    column->addWidget(m_hint);
    m_message = centredLabel(kMessageKey, this);
    column->addWidget(m_message);
    m_verify = centredLabel(kVerifyKey, this);
    // This text never changes; render() only decides whether the label is visible.
    m_verify->setText(kVerifyQueuedText);
    m_verify->setProperty("orvaneTone", QStringLiteral("variant"));
    column->addWidget(m_verify);
    m_ref = centredLabel(kRefKey, this);
    m_ref->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(m_ref);

    column->addSpacing(4);
    m_cancel = new QPushButton(QStringLiteral("لغو"), this);
    m_cancel->setObjectName(kCancelKey);
    m_cancel->setProperty("orvaneVariant", QStringLiteral("outlined"));
    // Cancelling does not close the sheet. The outcome comes back through the flow's changed
    // signal and is drawn by render().
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        if (m_flow)
            runDetached(m_flow->cancel());
    });
    m_hide = new QPushButton(
        QStringLiteral("بستن (پرداخت روی کارت‌خوان ادامه دارد)"),
        this);
    m_hide->setObjectName(kHideKey);
    m_hide->setProperty("orvaneVariant", QStringLiteral("text"));
    // The false passed here means only that the sheet did not see the payment succeed; the payment
    // itself goes on at the terminal.
    connect(m_hide, &QPushButton::clicked, this, [this] { m_close(false); });
    m_closeButton = new QPushButton(QStringLiteral("بستن"), this);
    m_closeButton->setObjectName(kCloseKey);
    connect(m_closeButton, &QPushButton::clicked, this, [this] { m_close(false); });
    // Hidden widgets take no room in the layout, so the three buttons share one place at the
    // bottom although each is added to the column.
    for (QPushButton* button : {m_cancel, m_hide, m_closeButton}) {
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        column->addWidget(button);
    }

    connect(&flow, &PosRemoteFlow::changed, this, &PosRemoteSheet::render);
    applyColours();
    render();
    // The icon's colour is baked into a pixmap and the error colour is written into the message's
    // own palette, so neither follows a theme change unless it is set again.
    onPaletteChange(this, [this] { applyColours(); });
}

void PosRemoteSheet::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A widget receives a show event each time it is shown again, and a second start() must not
    // follow. The flag is set before the call so that a show event arriving during start() is
    // turned away too.
    if (m_started || !m_flow)
        return;
    m_started = true;
    runDetached(m_flow->start());
}

void PosRemoteSheet::applyColours()
{
    const OrvaneTheme& theme = currentOrvaneTheme();
    m_title->setFont(theme.font(TextRole::titleLarge));
    m_amount->setFont(theme.font(TextRole::headlineSmall));
    QPalette errorText = m_message->palette();
    errorText.setColor(QPalette::WindowText, theme.scheme.error);
    m_message->setPalette(errorText);
    // Fonts and the error colour do not depend on the flow and are applied even when it is gone;
    // only the icon needs its phase.
    if (!m_flow)
        return;
    // A phase without a mark leaves the previous pixmap in place, which does no harm because
    // render() hides the icon until the flow has finished.
    if (const auto mark = markOf(m_flow->phase(), theme.scheme))
        m_icon->setPixmap(materialIcon(QString::fromLatin1(mark->icon), mark->colour, kIconSize)
                              .pixmap(kIconSize, kIconSize));
}

// Redraws the whole sheet from the flow's present state, so it may run any number of times and in
// any phase. Only the spoken announcement and the closing timer must not repeat, and m_shownPhase
// and m_closing guard those.
void PosRemoteSheet::render()
{
    if (!m_flow)
        return;
    const PosRemoteFlow& flow = *m_flow;
    const PosFlowPhase phase = flow.phase();
    const bool finished = flow.isFinished();
    const std::optional<PosPaymentRequest>& request = flow.request();

    m_spinner->setVisible(!finished);
    m_icon->setVisible(finished);
    // Needed on each pass, not just on theme changes, because the icon depends on the phase.
    applyColours();

    m_title->setText(titleOf(phase));
    // The flow may not have a request yet, so the amount, verification and reference lines each
    // depend on its presence.
    m_amount->setVisible(request.has_value());
    if (request)
        m_amount->setText(MoneyFormatterScope::of(this).formatWithUnit(request->amount));
    const std::optional<QString> hint = hintOf(phase);
    m_hint->setVisible(hint.has_value());
    m_hint->setText(hint.value_or(QString()));
    // A message the flow still holds is left out once the payment is paid, so that it cannot
    // contradict the title.
    const bool showMessage = flow.message().has_value() && phase != PosFlowPhase::paid;
    m_message->setVisible(showMessage);
    m_message->setText(showMessage ? *flow.message() : QString());
    m_verify->setVisible(phase == PosFlowPhase::paid && request && request->verifyQueued);
    const bool showRef = finished && request && request->refNum;
    m_ref->setVisible(showRef);
    m_ref->setText(showRef ? referenceLine(*request->refNum) : QString());

    // Being able to cancel rules out the other two buttons. Otherwise waitingCard offers hiding,
    // and a finished phase offers closing, except paid, which offers nothing because the timer
    // below ends the sheet.
    const bool canCancel = flow.canCancel();
    m_cancel->setVisible(canCancel);
    m_hide->setVisible(!canCancel && phase == PosFlowPhase::waitingCard);
    m_closeButton->setVisible(!canCancel && finished && phase != PosFlowPhase::paid);

    // m_shownPhase starts empty, so the first render announces as well. A change signal that
    // leaves the phase as it was stays silent. The title's text is set above, so a screen reader
    // asking for the name gets the new one.
    if (m_shownPhase != phase) {
        m_shownPhase = phase;
        // Read out whenever the phase, and with it the title, changes.
        QAccessibleEvent announce(m_title, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&announce);
    }
    // Further change signals may arrive while the paid result is on view. m_closing keeps them
    // from starting a second timer, so the first one reports true after 2,000 ms.
    if (phase == PosFlowPhase::paid && !m_closing) {
        m_closing = true;
        m_closeTimer = m_clock.singleShot(kPaidCloseDelay, [this] { m_close(true); });
    }
}

} // namespace orvane
