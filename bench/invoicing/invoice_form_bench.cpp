// The invoice form over a draft sale of 500 lines on the in-process stand-in server, signed in as
// the demo supermarket's owner: opening it for editing (the invoice, its party and each line's
// product read one after the other, the form written and its first frame laid out and painted),
// then a digit typed into one quantity field and repainted. Prints, in milliseconds as
// median/95th percentile/worst: "lines=500 open_ms=… keystroke_ms=…" (targets: open under 300,
// a keystroke within one 16 ms frame), and the parts of an opening apart: "reads_ms" (until the
// load's first write into the form), "build_ms" (the form written and its rows made) and
// "frame_ms" (the first layout and paint). The first open in the process is printed apart as
// "first_open_ms": it pays what the process does once (fonts, caches, the first layout of each
// kind of widget), and bench/invoicing/run-form takes its median over fresh processes.
// Usage: [runs (default 5)].

#include "app/app_fonts.h"
#include "auth/auth_controller.h"
#include "auth/auth_providers.h"
#include "bench_tasks.h"
#include "bench_timing.h"
#include "catalog/catalog_providers.h"
#include "catalog/product_repository.h"
#include "features/invoicing/invoice_form_line_rows.h"
#include "features/invoicing/invoice_form_page.h"
#include "invoicing/invoice_form_controller.h"
#include "invoicing/invoice_repository.h"
#include "invoicing/invoicing_providers.h"
#include "platform/ui/detached.h"
#include "support/local_scope.h"
#include "widgets/material_icons.h"
#include "widgets/theme_application.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

namespace {

using namespace orvane;

constexpr int kLines = 500;

using bench::settle;

using bench::awaitTask;

using bench::spread;

using bench::frameAfter;

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const int runs = argc > 1 && std::atoi(argv[1]) > 0 ? std::atoi(argv[1]) : 5;
    QApplication app(argc, argv);
    // As the program starts: Persian numbers and dates, right to left, its fonts and icon fonts.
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

    // A draft of 500 lines over the demo's active goods, each at its own price.
    ProductListQuery goods;
    goods.isActive = true;
    goods.type = ProductType::goods;
    const std::optional<ProductPage> products =
        awaitTask(container.read(productRepositoryProvider)->listProducts(goods));
    InvoiceListQuery sales;
    sales.type = InvoiceType::sales;
    const std::optional<InvoicePage> existing =
        awaitTask(container.read(invoiceRepositoryProvider)->listInvoices(sales));
    if (!products || products->data.empty() || !existing || existing->data.empty()) {
        std::fprintf(stderr, "the stand-in has no products or sales\n");
        return 1;
    }
    std::vector<InvoiceLineInput> lines;
    for (int i = 0; i < kLines; ++i) {
        InvoiceLineInput line;
        line.productId = products->data[size_t(i) % products->data.size()].id;
        line.quantity = 1 + i % 7;
        line.unitPrice = 100'000 + i * 1'000;
        lines.push_back(line);
    }
    const std::optional<Invoice> draft =
        awaitTask(container.read(invoiceRepositoryProvider)
                      ->createInvoice(existing->data.front().partyId, QDate::currentDate(),
                                      std::nullopt, lines, {}, std::nullopt));
    if (!draft) {
        std::fprintf(stderr, "the draft was not made\n");
        return 1;
    }

    std::vector<double> opens;
    std::vector<double> reads;
    std::vector<double> builds;
    std::vector<double> frames;
    std::vector<double> keystrokes;
    std::vector<double> handlers;
    for (int run = 0; run < runs; ++run) {
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        window.resize(1280, 800);
        window.show();
        QCoreApplication::processEvents();

        QElapsedTimer timer;
        timer.start();
        // The first write of the load (its party) ends the reads and starts the build.
        std::optional<double> firstWrite;
        Subscription watch =
            container.listen(invoiceFormControllerProvider(std::optional<qint64>(draft->id)),
                             [&](const auto&, const InvoiceFormState& next) {
                                 if (!firstWrite && next.party)
                                     firstWrite = double(timer.nsecsElapsed()) / 1e6;
                             });
        auto* page =
            new InvoiceFormPage(container, draft->id, InvoiceType::sales, std::nullopt, &window);
        layout->addWidget(page);
        settle([&] { return !page->isHydrating(); });
        const double hydrated = double(timer.nsecsElapsed()) / 1e6;
        opens.push_back(frameAfter(timer, page));
        frames.push_back(opens.back() - hydrated);
        reads.push_back(firstWrite.value_or(hydrated));
        builds.push_back(hydrated - reads.back());
        if (page->loadError() || page->lineRows()->count() != kLines) {
            std::fprintf(stderr, "the form showed %d rows: %s\n", page->lineRows()->count(),
                         qPrintable(page->loadError().value_or(QString())));
            return 1;
        }

        QLineEdit* quantity = page->lineRows()->row(kLines / 2)->quantityField();
        quantity->setFocus();
        quantity->end(false);
        for (const char digit : {'2', '5', '1'}) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_0 + (digit - '0'), Qt::NoModifier,
                            QString(QChar::fromLatin1(digit)));
            QElapsedTimer key;
            key.start();
            QApplication::sendEvent(quantity, &press);
            handlers.push_back(double(key.nsecsElapsed()) / 1e6);
            keystrokes.push_back(frameAfter(key, page));
        }
        watch = {};
        delete page;
        QCoreApplication::processEvents();
    }
    std::printf("first_open_ms=%.2f\n", opens.front());
    std::printf("lines=%d runs=%d open_ms=%s keystroke_ms=%s\n", kLines, runs,
                qPrintable(spread(opens)), qPrintable(spread(keystrokes)));
    std::printf("open parts: reads_ms=%s build_ms=%s frame_ms=%s\n", qPrintable(spread(reads)),
                qPrintable(spread(builds)), qPrintable(spread(frames)));
    std::printf("keystroke parts: handler_ms=%s (the edit and the rows brought in step; the rest "
                "is the frame)\n",
                qPrintable(spread(handlers)));
    standIn.server().stop();
    return 0;
}
