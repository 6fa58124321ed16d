// The product list page taking 10,000 products a page of 20 at a time, as scrolling to the end
// brings them: for each page, the time the page takes to add its rows when the list state
// changes, and that plus the next frame (the list scrolled to its new end, laid out and
// painted), in milliseconds (median, 95th percentile and worst); then the resident
// memory the rows add per 1,000 rows, in KiB. Usage: [products (default 10,000)];
// ORVANE_BENCH_TRACE set prints every 25th page as it goes:
// "products=10000 append_ms=<median>/<p95>/<max> frame_ms=<median>/<p95>/<max> kib_per_1000_rows=<m>".

#include "app/app_fonts.h"
#include "bench_timing.h"
#include "catalog/catalog_providers.h"
#include "catalog/product_list_controller.h"
#include "features/catalog/product_list_page.h"
#include "widgets/theme_application.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QCoroTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

using namespace orvane;

int kProducts = 10'000;
constexpr int kPageSize = 20;

// The list as the page sees it, fed by the benchmark instead of the server. The next page the
// page asks for when scrolled to the end never comes: the benchmark brings the pages itself.
class FedProductList final : public ProductListController
{
public:
    FedProductList() : ProductListController(nullptr) {}
    ProductListState build(Ref&) override { return ProductListLoaded{}; }

protected:
    QCoro::Task<ProductPage> fetch(int) override
    {
        co_await QCoro::sleepFor(std::chrono::hours(24));
        co_return ProductPage{};
    }
};

Product benchProduct(int i)
{
    Product product;
    product.id = i;
    product.type = i % 7 == 0 ? ProductType::service : ProductType::goods;
    product.code = QStringLiteral("P-%1").arg(i);
    product.name = QStringLiteral("محصول شماره %1").arg(i);
    product.unit = QStringLiteral("عدد");
    product.salePrice = 1'000'000 + i * 10;
    product.isActive = i % 11 != 0;
    product.trackStock = i % 7 != 0;
    product.stockQuantity = i % 90;
    product.isLowStock = i % 13 == 0;
    return product;
}

long residentKiB()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLong() * 4 : 0;
}

using bench::spread;

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc > 1 && std::atoi(argv[1]) >= 2 * kPageSize)
        kProducts = std::atoi(argv[1]);
    QApplication app(argc, argv);
    QGuiApplication::setLayoutDirection(Qt::RightToLeft);
    registerAppFonts(QStringLiteral(ORVANE_SOURCE_DIR "/assets/fonts"));
    applyOrvaneTheme(app, buildOrvaneTheme());

    ProviderContainer container({productListControllerProvider.overrideWith(
        [] { return std::make_shared<FedProductList>(); })});
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* page = new ProductListPage(container, std::nullopt, &window);
    layout->addWidget(page);
    window.resize(1280, 800);
    window.show();
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();

    ProductListController& list = container.read(productListControllerProvider.notifier());
    auto* area = page->findChild<QAbstractScrollArea*>(ProductListPage::kListKey);
    std::vector<Product> items;
    items.reserve(kProducts);
    std::vector<double> appends;
    std::vector<double> frames;
    long before = 0;
    for (int first = 1; first <= kProducts; first += kPageSize) {
        for (int i = first; i < first + kPageSize; ++i)
            items.push_back(benchProduct(i));
        if (first == 1 + kPageSize)
            before = residentKiB(); // after the first page: the page's own widgets are there
        // The controller's new state is made before the clock starts: copying the records is
        // the controller's cost, not the page's.
        ProductListLoaded next{items, int(items.size()) < kProducts, false};
        QElapsedTimer timer;
        timer.start();
        list.setState(std::move(next));
        appends.push_back(double(timer.nsecsElapsed()) / 1e6);
        QCoreApplication::processEvents();
        // The frame: the new rows scrolled into view, laid out and the list painted (the rest
        // of the page does not change).
        area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
        area->grab();
        frames.push_back(double(timer.nsecsElapsed()) / 1e6);
        if (std::getenv("ORVANE_BENCH_TRACE") && (first / kPageSize) % 25 == 0)
            std::fprintf(stderr, "rows=%zu append_ms=%.2f frame_ms=%.2f\n", items.size(),
                         appends.back(), frames.back());
    }
    const long after = residentKiB();
    const double perThousand = double(after - before) / double(kProducts - kPageSize) * 1000.0;
    std::printf("products=%d append_ms=%s frame_ms=%s kib_per_1000_rows=%.0f\n", kProducts,
                qPrintable(spread(appends)), qPrintable(spread(frames)), perThousand);
    return 0;
}
