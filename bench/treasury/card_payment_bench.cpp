// A remote card payment on the in-process stand-in server, signed in as the demo supermarket's
// owner with one terminal paired: the time from the stand-in's status change (its control route
// moving the request to paid, the route's own round trip included) to the sheet's new title.
// Once through the request's realtime channel (target: under 200 ms), the change made right after
// a poll's answer so the poll cannot bring it first; once with the realtime socket down, through
// the 2-second poll alone (target: at most 2 s plus one request). Prints, in milliseconds as
// median/95th percentile/worst: "socket_ms=… poll_ms=…". Usage: [runs (default 8)].

#include "app/app_fonts.h"
#include "auth/auth_controller.h"
#include "auth/auth_providers.h"
#include "bench_tasks.h"
#include "bench_timing.h"
#include "features/treasury/pos_remote_sheet.h"
#include "invoicing/invoice_repository.h"
#include "invoicing/invoicing_providers.h"
#include "platform/ui/detached.h"
#include "pos_remote/pos_remote_flow.h"
#include "pos_remote/pos_remote_models.h"
#include "pos_remote/pos_remote_providers.h"
#include "pos_remote/pos_remote_repository.h"
#include "support/local_scope.h"
#include "tools/stand_in_server/request_hold.h"
#include "treasury/treasury_account_repository.h"
#include "treasury/treasury_providers.h"
#include "widgets/pos_payment_entry.h"
#include "widgets/theme_application.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QVBoxLayout>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

using namespace orvane;
using bench::settle;
using bench::spread;

using bench::awaitTask;

// Takes both parameters by value, so the coroutine holds the task and the result for as long as it
// runs, even when timeOne has already returned. The result stays empty until the payment ends.
QCoro::Task<> runInto(QCoro::Task<bool> task, std::shared_ptr<std::optional<bool>> result)
{
    *result = co_await std::move(task);
}

// Looks through every visible top-level window, so the caller need not know which one holds the
// sheet. Hidden labels are passed over, and with no visible title the text is empty.
QString shownTitle()
{
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible())
            for (QLabel* label : top->findChildren<QLabel*>(PosRemoteSheet::kTitleKey))
                if (label->isVisible())
                    return label->text();
    return {};
}

} // namespace

// The set-up goes in order, each step using the one before: sign in, make the demo business
// active, find an open sale and an account, pair the terminal. Only then do the timed payments
// start.
int main(int argc, char** argv)
{
    // Has to be set before the QApplication is made, which picks its platform plugin then; with
    // this one no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const int runs = argc > 1 && std::atoi(argv[1]) > 0 ? std::atoi(argv[1]) : 8;
    QApplication app(argc, argv);
    QGuiApplication::setLayoutDirection(Qt::RightToLeft);
    registerAppFonts(QStringLiteral(ORVANE_SOURCE_DIR "/assets/fonts"));
    applyOrvaneTheme(app, buildOrvaneTheme());

    // Declared before the container, so it is destroyed after it and outlives the providers that
    // were given its address.
    testing::RecordingStandIn standIn;
    ProviderContainer container(testing::localScopeOverrides(standIn.baseUrl()));
    AuthController& session = container.read(authControllerProvider.notifier());
    runDetached(session.login(QString::fromUtf8(standin::kMarketOwnerMobile),
                              QString::fromUtf8(standin::kMarketOwnerPassword)));
    settle([&] {
        return std::holds_alternative<AuthAuthenticated>(container.read(authControllerProvider));
    });
    qint64 tenant = 0;
    // Kept in a local because the loop below walks a list inside it by reference.
    const AuthState signedIn = container.read(authControllerProvider);
    for (const Tenant& candidate : std::get<AuthAuthenticated>(signedIn).tenants)
        if (candidate.name == QString::fromUtf8(standin::kDemoMarket))
            tenant = candidate.id;
    runDetached(session.switchTenant(tenant));
    // The switch runs detached, so without this wait the invoices could be asked for before the
    // business is the active one.
    settle([&] { return activeTenantIdOf(container.read(authControllerProvider)) == tenant; });

    InvoiceListQuery sales;
    sales.type = InvoiceType::sales;
    sales.status = InvoiceStatus::issued;
    const std::optional<InvoicePage> issued =
        awaitTask(container.read(invoiceRepositoryProvider)->listInvoices(sales));
    std::optional<Invoice> invoice;
    // Takes the first sale with something left to pay; a missing outstanding total counts as 0.
    // When the list could not be had, the loop runs over an empty vector and the check below ends
    // the program.
    for (const Invoice& candidate : issued ? issued->data : std::vector<Invoice>{})
        if (!invoice && candidate.outstandingTotal.value_or(0) > 0)
            invoice = candidate;
    const auto accounts =
        awaitTask(container.read(treasuryAccountRepositoryProvider)->listTreasuryAccounts());
    if (!invoice || !accounts || accounts->empty()) {
        std::fprintf(stderr, "the stand-in has no open sale or no treasury account\n");
        return 1;
    }
    awaitTask(container.read(posRemoteRepositoryProvider)
                  ->pair(QStringLiteral("پیشخوان"), accounts->front().id));

    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* anchor = new QLabel(QStringLiteral("invoice"), &window);
    layout->addWidget(anchor);
    window.resize(1280, 800);
    window.show();
    QCoreApplication::processEvents();

    QNetworkAccessManager network;
    // Counts the payments started, because the request's id is worked out from it and not read
    // from an answer. Run 0 uses pr-1 for the socket and pr-2 for the poll, run 7 pr-15 and pr-16.
    // Any other payment request made on this server would put the ids out of step.
    int requests = 0;
    // One payment: started, moved to paid by the control route, timed until the sheet says so.
    const auto timeOne = [&](bool socket) -> std::optional<double> {
        // Set before the payment starts, so the flow meets the socket up or down from its first
        // step.
        standIn.server().setRealtimeUp(socket);
        auto result = std::make_shared<std::optional<bool>>();
        // Not awaited: the payment ends only after the status change made further down, while its
        // sheet is open.
        runInto(container.read(posPaymentStarterProvider)(anchor, container, *invoice), result);
        const QString id = QStringLiteral("pr-%1").arg(++requests);
        const std::string read = "/api/pos-payment-requests/" + id.toStdString();
        if (!settle([] {
                return shownTitle() == PosRemoteSheet::titleOf(PosFlowPhase::waitingTerminal);
            }))
            return std::nullopt;
        if (socket) {
            const std::string channel = "private-pos-request." + id.toStdString();
            // A change made before the channel has a subscriber would reach no one through the
            // socket, and the time would be the poll's.
            if (!settle([&] { return standIn.server().realtimeSubscribers(channel) > 0; }))
                return std::nullopt;
            // Holds the next status read until it has reached the server, then lets it go. Its
            // answer still says the payment is waiting, and the change follows at once, with
            // nearly the whole 2-second interval left before another poll could show it.
            standIn.server().answers().hold(read);
            settle([&] { return standIn.server().answers().waiting(read) == 1; }, 5000);
            standIn.server().answers().stopHolding(read);
            standIn.server().answers().releaseOldest(read);
            QCoreApplication::processEvents();
        }
        QNetworkRequest change(QUrl(standIn.baseUrl() +
                                    QStringLiteral("/_stand-in/"
                                                   "pos-payment-requests/") +
                                    id));
        change.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
        QElapsedTimer timer;
        timer.start();
        // Sent by a network manager of the benchmark's own, outside the signed-in session, so the
        // body names the business itself.
        QNetworkReply* reply = network.post(
            change,
            QByteArray::fromStdString(Json{{"status", "paid"}, {"tenant_id", tenant}}.dump()));
        const bool shown = settle([] { return shownTitle() == QStringLiteral("پرداخت شد"); });
        // Read before the waits below, so the end of the flow and a late reply are not counted.
        const double elapsed = double(timer.nsecsElapsed()) / 1e6;
        // Lets this payment finish before the next begins, so that the next call does not start
        // beside a flow still running.
        settle([&] { return reply->isFinished() && result->has_value(); });
        reply->deleteLater();
        // The result is itself an optional: both an empty one and false differ from true, so a
        // payment that did not end as paid gives no time.
        if (!shown || *result != true)
            return std::nullopt;
        return elapsed;
    };

    std::vector<double> bySocket;
    std::vector<double> byPoll;
    for (int run = 0; run < runs; ++run) {
        // The two ways take turns, so a slow spell of the machine falls on both. One failed
        // payment ends the benchmark, so printed figures always rest on the full number of runs
        // for each way.
        const auto socket = timeOne(true);
        const auto poll = timeOne(false);
        if (!socket || !poll) {
            std::fprintf(stderr, "run %d did not end in paid\n", run);
            return 1;
        }
        bySocket.push_back(*socket);
        byPoll.push_back(*poll);
    }
    std::printf("runs=%d socket_ms=%s poll_ms=%s\n", runs, qPrintable(spread(bySocket)),
                qPrintable(spread(byPoll)));
    standIn.server().stop();
    return 0;
}
