// The invoice page over an issued sale of 500 lines with 50 revisions on the in-process stand-in
// server, signed in as the demo supermarket's owner: the page made, its invoice and revisions
// read, its sections built and the first frame with them laid out and painted. Prints, in
// milliseconds as median/95th percentile/worst: "lines=500 revisions=50 open_ms=…" (target:
// under 300), and the parts apart: "reads_ms" (until the answers are in), "frame_ms" (the
// sections built, laid out and painted), and "longest_dispatch_ms": the longest the program went
// without turning back to its event loop, an event handled or the frame laid out and painted
// (target: under 100). Usage: [runs (default 5)].

#include "app/app_fonts.h"
#include "auth/auth_controller.h"
#include "auth/auth_providers.h"
#include "bench_tasks.h"
#include "bench_timing.h"
#include "catalog/catalog_providers.h"
#include "catalog/product_repository.h"
#include "features/invoicing/invoice_detail_page.h"
#include "invoicing/invoice_detail_controller.h"
#include "invoicing/invoice_repository.h"
#include "invoicing/invoicing_providers.h"
#include "platform/ui/detached.h"
#include "support/local_scope.h"
#include "widgets/material_icons.h"
#include "widgets/theme_application.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLocale>
#include <QThread>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

using namespace orvane;

constexpr int kLines = 500;
constexpr int kRevisions = 50;

using bench::frameAfter;
using bench::settle;
using bench::spread;

// Times every event the window's loop hands out (not those sent from inside another): the
// longest since the last reset is the longest the window could not answer.
class DispatchTimingApplication final : public QApplication
{
public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* event) override
    {
        // The network's own thread hands out events too; only the window's thread counts.
        if (m_depth > 0 || QThread::currentThread() != thread())
            return QApplication::notify(receiver, event);
        ++m_depth;
        QElapsedTimer timer;
        timer.start();
        const bool done = QApplication::notify(receiver, event);
        m_longest = std::max(m_longest, double(timer.nsecsElapsed()) / 1e6);
        --m_depth;
        return done;
    }
    double longest() const { return m_longest; }
    void reset() { m_longest = 0; }

private:
    int m_depth = 0;
    double m_longest = 0;
};

using bench::awaitTask;

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const int runs = argc > 1 && std::atoi(argv[1]) > 0 ? std::atoi(argv[1]) : 5;
    DispatchTimingApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Persian, QLocale::Iran));
    QGuiApplication::setLayoutDirection(Qt::RightToLeft);
    registerAppFonts(QStringLiteral(ORVANE_SOURCE_DIR "/assets/fonts"));
    loadMaterialIconFonts();
    applyOrvaneTheme(app, buildOrvaneTheme());

    testing::RecordingStandIn standIn;
    ProviderContainer container(testing::localScopeOverrides(standIn.baseUrl()));
    AuthController& session = container.read(authControllerProvider.notifier());
    runDetached(session.login(QString::fromUtf8(standin::kMarketOwnerMobile),
                              QString::fromUtf8(standin::kMarketOwnerPassword)));
    settle([&] {
        return std::holds_alternative<AuthAuthenticated>(container.read(authControllerProvider));
    });
    const AuthState signedIn = container.read(authControllerProvider);
    for (const Tenant& tenant : std::get<AuthAuthenticated>(signedIn).tenants)
        if (tenant.name == QStringLiteral("سوپرمارکت برادران رضایی"))
            runDetached(session.switchTenant(tenant.id));
    settle([&] {
        const AuthState now = container.read(authControllerProvider);
        const auto* in = std::get_if<AuthAuthenticated>(&now);
        return in && in->activeTenantId && *in->activeTenantId != 0;
    });

    // 500 lines over the demo's active goods, issued on account, then revised 50 times.
    ProductListQuery goods;
    goods.isActive = true;
    goods.type = ProductType::goods;
    InvoiceRepository& invoices = *container.read(invoiceRepositoryProvider);
    const std::optional<ProductPage> products =
        awaitTask(container.read(productRepositoryProvider)->listProducts(goods));
    InvoiceListQuery sales;
    const std::optional<InvoicePage> existing = awaitTask(invoices.listInvoices(sales));
    if (!products || products->data.empty() || !existing || existing->data.empty()) {
        std::fprintf(stderr, "the stand-in has no products or sales\n");
        return 1;
    }
    std::vector<InvoiceLineInput> lines;
    for (int i = 0; i < kLines; ++i) {
        InvoiceLineInput line;
        line.productId = products->data[size_t(i) % products->data.size()].id;
        line.quantity = 1 + i % 3;
        line.unitPrice = 10'000 + i * 100;
        lines.push_back(line);
    }
    const qint64 party = existing->data.front().partyId;
    const std::optional<Invoice> draft = awaitTask(
        invoices.createInvoice(party, QDate::currentDate(), std::nullopt, lines, {}, std::nullopt));
    if (!draft || !awaitTask(invoices.issueInvoice(draft->id))) {
        std::fprintf(stderr, "the invoice was not made\n");
        return 1;
    }
    for (int revision = 0; revision < kRevisions; ++revision) {
        lines[size_t(revision)].quantity += 1;
        if (!awaitTask(invoices.updateInvoice(draft->id, party, QDate::currentDate(), std::nullopt,
                                              lines, {}))) {
            std::fprintf(stderr, "revision %d was not made\n", revision + 1);
            return 1;
        }
    }

    std::vector<double> opens;
    std::vector<double> reads;
    std::vector<double> frames;
    std::vector<double> dispatches;
    for (int run = 0; run < runs; ++run) {
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        window.resize(1280, 800);
        window.show();
        QCoreApplication::processEvents();

        app.reset();
        QElapsedTimer timer;
        timer.start();
        std::optional<double> answered;
        auto* page = new InvoiceDetailPage(container, draft->id, &window);
        QObject::connect(&page->controller(), &InvoiceDetailController::stateChanged, page, [&] {
            if (!answered && !page->state().loading)
                answered = double(timer.nsecsElapsed()) / 1e6;
        });
        layout->addWidget(page);
        settle([&] { return answered.has_value(); }, 120000);
        // The frame is one dispatch in the running program (the window's update request); here
        // it is laid out and painted from outside the loop, so it is timed apart.
        const double beforeFrame = double(timer.nsecsElapsed()) / 1e6;
        opens.push_back(frameAfter(timer, page));
        dispatches.push_back(std::max(app.longest(), opens.back() - beforeFrame));
        reads.push_back(answered.value_or(0));
        frames.push_back(opens.back() - reads.back());
        const InvoiceDetailState& shown = page->state();
        if (!shown.invoice || shown.invoice->lines.size() != size_t(kLines) ||
            shown.revisions.size() != size_t(kRevisions)) {
            std::fprintf(stderr, "the page showed %zu lines and %zu revisions: %s\n",
                         shown.invoice ? shown.invoice->lines.size() : 0, shown.revisions.size(),
                         qPrintable(shown.error));
            return 1;
        }
        delete page;
        QCoreApplication::processEvents();
    }
    std::printf("lines=%d revisions=%d runs=%d open_ms=%s\n", kLines, kRevisions, runs,
                qPrintable(spread(opens)));
    std::printf("open parts: reads_ms=%s frame_ms=%s\n", qPrintable(spread(reads)),
                qPrintable(spread(frames)));
    std::printf("longest_dispatch_ms=%s\n", qPrintable(spread(dispatches)));
    standIn.server().stop();
    return 0;
}
