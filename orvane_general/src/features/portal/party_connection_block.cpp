/*
 * Shows how one party's business is connected and gives the single action its state allows. The
 * provider's value is kept in m_value, and each change makes render() throw away the old block and
 * build a new one, or leave only an empty placeholder. The button starts offer() or end(), which
 * await the controller and pass its message to the snack bar. The controller's busy state reaches
 * the button through refreshBusy(), both on its signal and after each rebuild.
 */
#include "features/portal/party_connection_block.h"

#include "connected_business/connected_business_providers.h"
#include "connected_business/party_connection_controller.h"
#include "platform/async/guarded.h"
#include "platform/ui/detached.h"
#include "platform/ui/snack_bar_host.h"
#include "widgets/home_card_parts.h"
#include "widgets/kit/bare_layout.h"
#include "widgets/kit/dialog_parts.h"
#include "widgets/layout_clearing.h"
#include "widgets/material_icons.h"
#include "widgets/theme_application.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvane {

namespace {

const QString kConnectionActiveTitle = QStringLiteral("متصل است");
const QString kConnectionPendingTitle = QStringLiteral("منتظر تأیید مشتری");
const QString kConnectionGeneralTitle = QStringLiteral("کسب‌وکار متصل");
// These two name the button and also the dialog it opens, so the user is asked in the same words
// that were pressed.
const QString kConnectionWithdrawText = QStringLiteral("لغو پیشنهاد");
const QString kConnectionEndText = QStringLiteral("قطع اتصال");

} // namespace

// Declined, ended and unknown states share the general title; bodyFor() is what tells them apart.
// A connection with status "ended" and endedBy "buyer" gets the general title over a body saying
// that the customer ended it.
QString PartyConnectionBlock::titleFor(const PartyConnection& connection)
{
    if (connection.isActive())
        return kConnectionActiveTitle;
    if (connection.isPending())
        return kConnectionPendingTitle;
    return kConnectionGeneralTitle;
}

QString PartyConnectionBlock::bodyFor(const PartyConnection& connection)
{
    if (connection.isActive())
        return QStringLiteral(
            "فاکتورهای فروش این مشتری مستقیم به «فاکتورهای دریافتی» اوروانی خودش می‌رود و او "
            "بعد از بررسی، فاکتور خریدش را ثبت می‌کند.");
    if (connection.isPending())
        return QStringLiteral(
            "لینک پورتال را برایش بفرستید. اگر کسب‌وکارش در اوروان است، از همان‌جا تأیید "
            "می‌کند.");
    if (connection.status == QLatin1String("declined"))
        return QStringLiteral(
            "مشتری پیشنهاد قبلی را نپذیرفت. اگر خواستید می‌توانید دوباره "
            "پیشنهاد بدهید.");
    // Only an ending by the buyer is attributed to someone; any other endedBy value gets the
    // neutral sentence.
    if (connection.status == QLatin1String("ended"))
        return connection.endedBy == QLatin1String("buyer")
                   ? QStringLiteral("مشتری اتصال را قطع کرد.")
                   : QStringLiteral("اتصال قطع شده است.");
    // Reached by every status not matched above, so a status this code does not know reads as an
    // invitation to connect.
    return QStringLiteral(
        "اگر این مشتری هم در اوروان کسب‌وکار دارد، فاکتورهای فروش شما مستقیم برای او می‌رسد و "
        "دوباره تایپ نمی‌شود.");
}

PartyConnectionBlock::PartyConnectionBlock(ProviderContainer& container, qint64 partyId,
                                           QWidget* parent)
    : QWidget(parent), m_container(container), m_partyId(partyId)
{
    // Made before the first render(), which asks the controller through refreshBusy() whether the
    // new button may be pressed.
    m_controller = makePartyConnectionController(container, partyId, this);
    connect(m_controller, &PartyConnectionController::busyChanged, this, [this] { refreshBusy(); });

    QVBoxLayout* layout = bareColumn(this, 0);
    // An empty box of no size stands in while the connection is not known.
    m_hidden = new QWidget(this);
    m_hidden->setObjectName(kHiddenKey);
    m_hidden->setFixedSize(0, 0);
    layout->addWidget(m_hidden);

    m_subscription =
        m_container.listen(partyConnectionProvider(partyId),
                           [this](const auto&, const AsyncValue<PartyConnection>& next) {
                               m_value = next;
                               render();
                           });
    // The listener is for later changes; this read supplies the value for the first drawing.
    // Listening first leaves no gap in which a change could be missed.
    m_value = m_container.read(partyConnectionProvider(partyId));
    render();
}

void PartyConnectionBlock::render()
{
    // A value kept through a reload does not count: with hasValue() and isLoading() both true the
    // block is hidden, so its button cannot act on a status that is being read again.
    const bool shown = !m_value.isLoading() && !m_value.hasError() && m_value.hasValue();
    // Each state is built afresh; the old one may be the sender of the click being handled.
    if (m_block)
        discardLater(m_block);
    // The button is a child of the discarded block, so both pointers are cleared together; a
    // busyChanged arriving while nothing is shown then finds null in refreshBusy().
    m_block = nullptr;
    m_button = nullptr;
    m_hidden->setVisible(!shown);
    if (!shown)
        return;
    m_block = new QWidget(this);
    m_block->setObjectName(kBlockKey);
    layout()->addWidget(m_block);
    // Refers into m_value, which holds a value here because shown was true. Use it only within
    // this call, since the listener replaces m_value.
    const PartyConnection& connection = *m_value.valueOrNull();
    const OrvaneTheme& theme = currentOrvaneTheme();

    auto* column = new QVBoxLayout(m_block);
    column->setContentsMargins(0, 16, 0, 0);
    column->setSpacing(8);
    auto* divider = new QFrame(m_block);
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(QStringLiteral("color: %1;").arg(theme.scheme.outlineVariant.name()));
    column->addWidget(divider);

    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    const bool active = connection.isActive();
    // Icon and colour vary separately: pending has the hourglass in the muted colour, active the
    // hub in the primary colour, and a declined or ended connection the hub in the muted colour.
    const QString iconName =
        connection.isPending() ? QStringLiteral("hourglass_empty") : QStringLiteral("hub");
    titleRow->addWidget(
        homeIcon(iconName, active ? theme.scheme.primary : mutedColor(), 20, m_block));
    QLabel* title =
        homeText(titleFor(connection), TextRole::titleSmall, theme.scheme.onSurface, true, m_block);
    title->setObjectName(kTitleKey);
    titleRow->addWidget(title, 1);
    column->addLayout(titleRow);

    QLabel* body = homeText(bodyFor(connection), TextRole::bodySmall, mutedColor(), false, m_block);
    body->setObjectName(kBodyKey);
    body->setWordWrap(true);
    column->addWidget(body);

    auto* buttonRow = new QHBoxLayout;
    // One button at a time: canOffer() alone selects the offer. Otherwise the button leads to
    // end(), and pending only decides whether it is labelled as a withdrawal or a disconnection.
    if (connection.canOffer()) {
        m_button = new QPushButton(materialIcon(QStringLiteral("link"), theme.scheme.primary, 18),
                                   QStringLiteral("پیشنهاد اتصال"), m_block);
        m_button->setObjectName(kOfferKey);
        m_button->setProperty("orvaneVariant", QStringLiteral("outlined"));
        connect(m_button, &QPushButton::clicked, this, [this] { runDetached(offer()); });
    } else {
        m_button = new QPushButton(
            connection.isPending() ? kConnectionWithdrawText : kConnectionEndText, m_block);
        m_button->setObjectName(kEndKey);
        m_button->setProperty("orvaneVariant", QStringLiteral("text"));
        m_button->setStyleSheet(
            QStringLiteral("QPushButton { color: %1; }").arg(theme.scheme.error.name()));
        connect(m_button, &QPushButton::clicked, this, [this] { runDetached(end()); });
    }
    buttonRow->addWidget(m_button);
    buttonRow->addStretch(1);
    column->addLayout(buttonRow);
    // A new button starts enabled; this disables it if the block was rebuilt while the controller
    // is still at work.
    refreshBusy();
}

void PartyConnectionBlock::refreshBusy()
{
    if (m_button)
        m_button->setEnabled(!m_controller->busy());
}

// An outcome without a message shows nothing, and a message is dropped when no host is found for
// this widget.
void PartyConnectionBlock::showMessage(const std::optional<QString>& message)
{
    if (!message)
        return;
    if (SnackBarHost* host = SnackBarHost::of(this))
        host->show(SnackBar{.text = *message});
}

QCoro::Task<> PartyConnectionBlock::offer()
{
    try {
        const PartyConnectionActionOutcome outcome = co_await guarded(this, m_controller->offer());
        showMessage(outcome.message);
    } catch (...) {
        // The controller reports its failures; nothing else may end the program.
    }
}

QCoro::Task<> PartyConnectionBlock::end()
{
    try {
        // The second test guards the dereference below, since m_value may have lost its value by
        // the time the click is handled.
        if (m_controller->busy() || !m_value.valueOrNull())
            co_return;
        // Whether it is an offer is taken now: the dialog speaks of what the user pressed.
        const bool pending = m_value.valueOrNull()->isPending();
        const QString action = pending ? kConnectionWithdrawText : kConnectionEndText;
        const QString message =
            pending
                ? QStringLiteral(
                      "پیشنهاد اتصال لغو می‌شود. هر وقت خواستید می‌توانید دوباره "
                      "پیشنهاد بدهید.")
                : QStringLiteral(
                      "از این به بعد فاکتورهای فروش این مشتری به اوروانی او "
                      "نمی‌رسد. فاکتورهایی که تا الان رسیده‌اند سر جایشان "
                      "می‌مانند.");
        // The coroutine waits here while the dialog is open, and the listener may change m_value
        // meanwhile; after this point only the outcome of the dialog is used.
        const bool yes = co_await guarded(
            this,
            confirmDestructive(this, {kEndDialogKey, action, message, action, kEndConfirmKey}));
        if (!yes)
            co_return;
        // The same call withdraws a pending offer and ends an active connection; the difference
        // lay only in the dialog's wording.
        const PartyConnectionActionOutcome outcome = co_await guarded(this, m_controller->end());
        showMessage(outcome.message);
    } catch (...) {
        // The controller reports its failures; nothing else may end the program.
    }
}

} // namespace orvane
