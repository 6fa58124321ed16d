/*
 * Runs one recovery round for pending card payments per widget and reports what came of it. The
 * constructor's listener on the terminal-mode provider starts recover() through the event loop;
 * recover() awaits the payment service, marks the unresolved payments as stale, and passes the
 * outcomes through noticesFor() to the snack bars. m_started links the two halves: it is set
 * before the round is queued and is not reset.
 */
#include "features/treasury/pos_recovery_host.h"

#include "platform/async/guarded.h"
#include "platform/ui/detached.h"
#include "platform/ui/snack_bar_host.h"
#include "pos_terminal/pos_payment_service.h"
#include "pos_terminal/pos_terminal_providers.h"
#include "widgets/kit/bare_layout.h"

#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>

namespace orvane {

namespace {

const QString kStillWaiting = QStringLiteral("یک پرداخت کارتی هنوز روی فاکتور ثبت نشده است.");

} // namespace

PosRecoveryHost::PosRecoveryHost(ProviderContainer& container, QWidget* child, QWidget* parent)
    : QWidget(parent), m_container(container)
{
    setObjectName(QStringLiteral("pos-recovery-host"));
    auto* layout = bareColumn(this, 0);
    layout->addWidget(child);
    // FireImmediately::yes covers a terminal mode that is already active at construction, when no
    // later change might come.
    m_active = m_container.listen(
        posTerminalActiveProvider,
        [this](const auto&, const bool& active) {
            if (!active || m_started)
                return;
            // Set here and not in recover(), so a second active value arriving before the timer
            // fires cannot queue another round.
            m_started = true;
            // After the change has been told to everyone: never inside the notification.
            QTimer::singleShot(0, this, [this] { runDetached(recover()); });
        },
        FireImmediately::yes);
}

// Two recorded, one dropped and two waiting outcomes give three notices: the count 2, the dropped
// one's message, and the first waiting one's. No outcomes give no notices.
std::vector<PosRecoveryHost::Notice>
PosRecoveryHost::noticesFor(const std::vector<PosPaymentOutcome>& outcomes)
{
    std::vector<Notice> notices;
    const auto recorded = std::count_if(outcomes.begin(), outcomes.end(), [](const auto& o) {
        return o.status == PosPaymentStatus::recorded;
    });
    if (recorded > 0)
        notices.push_back({QString::number(recorded) +
                               QStringLiteral(" پرداخت کارتی نیمه‌کاره "
                                              "روی فاکتور ثبت شد."),
                           false});
    // Each dropped payment names its own reference number: the user records every one by hand.
    for (const PosPaymentOutcome& outcome : outcomes)
        if (outcome.dropped)
            notices.push_back({outcome.message.value_or(kStillWaiting), true});
    // Dropped payments are skipped because the loop above has already given each its own notice.
    const auto waiting = std::find_if(outcomes.begin(), outcomes.end(), [](const auto& o) {
        return o.status == PosPaymentStatus::chargedNotRecorded && !o.dropped;
    });
    if (waiting != outcomes.end())
        notices.push_back({waiting->message.value_or(kStillWaiting), true});
    return notices;
}

QCoro::Task<> PosRecoveryHost::recover()
{
    std::vector<PosPaymentOutcome> outcomes;
    try {
        const std::shared_ptr<PosPaymentService> service =
            m_container.read(posPaymentServiceProvider);
        outcomes = co_await guarded(this, service->recoverPending());
    } catch (...) {
        // Nothing is told; the entries wait for the next start.
        co_return;
    }
    // Comes before the snack bar lookup, so the unresolved list is reloaded even when there is
    // nowhere to show a notice.
    m_container.invalidate(unresolvedPosPaymentsProvider);
    SnackBarHost* snackBars = SnackBarHost::of(this);
    if (!snackBars)
        co_return;
    for (const Notice& notice : noticesFor(outcomes)) {
        SnackBar bar;
        bar.text = notice.text;
        if (notice.tenSeconds)
            bar.duration = std::chrono::seconds(10);
        snackBars->show(std::move(bar));
    }
}

} // namespace orvane
