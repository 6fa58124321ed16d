// The categories page over a tree of 2,000 categories (200 top-level ones, 3 children each, 2
// grandchildren under every child): the first frame of a new page, each keystroke of a search
// typed into its toolbar, and opening every category at once. Each figure is the time from the
// event to the rows on screen with the next frame laid out and painted, in milliseconds:
// median/95th percentile/worst; one frame is 16 ms. Prints "categories=<n> first_frame_ms=…
// keystroke_ms=… open_all_ms=…". Usage: [runs (default 9)].

#include "app/app_fonts.h"
#include "bench_timing.h"
#include "catalog/catalog_providers.h"
#include "catalog/category_controller.h"
#include "features/catalog/product_categories_page.h"
#include "widgets/theme_application.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

using namespace orvane;

constexpr int kRoots = 200;
constexpr int kChildren = 3;
constexpr int kGrandchildren = 2;

// The list as the page sees it, fed by the benchmark instead of the server.
class FedCategories final : public ProductCategoryController
{
public:
    std::vector<ProductCategory> build(Ref&) override { return benchCategories(); }

    static std::vector<ProductCategory> benchCategories()
    {
        std::vector<ProductCategory> list;
        qint64 next = 1;
        for (int r = 0; r < kRoots; ++r) {
            const qint64 root = next++;
            list.push_back(
                {root, QStringLiteral("گروه کالای %1").arg(root), std::nullopt, root % 3});
            for (int c = 0; c < kChildren; ++c) {
                const qint64 child = next++;
                list.push_back({child, QStringLiteral("زیرگروه %1").arg(child), root, child % 4});
                for (int g = 0; g < kGrandchildren; ++g) {
                    const qint64 id = next++;
                    list.push_back({id, QStringLiteral("دسته‌ی %1").arg(id), child, id % 5});
                }
            }
        }
        return list;
    }
};

using bench::spread;

using bench::frameAfter;

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const int runs = argc > 1 && std::atoi(argv[1]) > 0 ? std::atoi(argv[1]) : 9;
    QApplication app(argc, argv);
    QGuiApplication::setLayoutDirection(Qt::RightToLeft);
    registerAppFonts(QStringLiteral(ORVANE_SOURCE_DIR "/assets/fonts"));
    applyOrvaneTheme(app, buildOrvaneTheme());

    ProviderContainer container({productCategoryControllerProvider.overrideWith(
        [] { return std::make_shared<FedCategories>(); })});
    const size_t count = container.read(productCategoryControllerProvider).size();
    const CatalogExportSaver saver = [](CatalogExportFile) -> QCoro::Task<bool> {
        co_return false;
    };

    if (std::getenv("ORVANE_BENCH_TRACE")) {
        const ProductCategoryTree tree(container.read(productCategoryControllerProvider));
        const auto totals = tree.totalProductCounts();
        QElapsedTimer rowsTimer;
        rowsTimer.start();
        const auto rows =
            categoryListRows(tree, totals, {}, QStringLiteral("دسته‌ی 1"), false);
        std::fprintf(stderr, "rows of a search: %zu in %.2f ms\n", rows.size(),
                     double(rowsTimer.nsecsElapsed()) / 1e6);
    }
    std::vector<double> firstFrames;
    std::vector<double> keystrokes;
    std::vector<double> openAll;
    const QString query = QStringLiteral("دسته‌ی 1");
    for (int run = 0; run < runs; ++run) {
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        window.resize(1280, 800);
        window.show();
        QCoreApplication::processEvents();

        QElapsedTimer timer;
        timer.start();
        auto* page = new ProductCategoriesPage(container, saver, &window);
        layout->addWidget(page);
        firstFrames.push_back(frameAfter(timer, page));

        auto* search = page->findChild<QLineEdit*>(CategoryToolbar::kSearchKey);
        search->setFocus();
        for (const QChar ch : query) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
            QElapsedTimer key;
            key.start();
            QApplication::sendEvent(search, &press);
            keystrokes.push_back(frameAfter(key, page));
        }
        search->clear();
        QCoreApplication::processEvents();

        auto* toggle = page->findChild<QPushButton*>(CategoryToolbar::kToggleAllKey);
        QElapsedTimer open;
        open.start();
        toggle->click();
        openAll.push_back(frameAfter(open, page));
        if (page->rows().size() != count)
            std::fprintf(stderr, "open all showed %zu rows of %zu\n", page->rows().size(), count);
    }
    std::printf("categories=%zu runs=%d first_frame_ms=%s keystroke_ms=%s open_all_ms=%s\n", count,
                runs, qPrintable(spread(firstFrames)), qPrintable(spread(keystrokes)),
                qPrintable(spread(openAll)));
    return 0;
}
