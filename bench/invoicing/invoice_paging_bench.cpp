// Long lists of the invoicing screens: the sales list taking 10,000 invoices a page of 15 at a
// time, and the product picker paging through 10,000 products 20 at a time, as scrolling to the
// end brings them. For each page, the time from the page's arrival to the rows on screen (the
// list scrolled to its new end, laid out and painted), in milliseconds: median/95th
// percentile/worst; the frame budget is 16 ms. Usage: [invoices (default 10,000)]
// [products (default 10,000)]. Prints "invoices=<n> invoice_page_ms=… products=<n>
// picker_page_ms=…".

#include "app/app_fonts.h"
#include "app/theme_application.h"
#include "features/invoicing/invoice_list_page.h"
#include "features/invoicing/product_picker_sheet.h"
#include "invoicing/invoice_list_controller.h"
#include "platform/time/clock.h"
#include "providers/core_providers.h"
#include "providers/invoicing_providers.h"
#include "providers/product_picker_providers.h"
#include "bench_timing.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QCoroTimer>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

using namespace orvane;

int kInvoices = 10'000;
int kProducts = 10'000;
constexpr int kInvoicePageSize = 15;
constexpr int kProductPageSize = 20;

using bench::spread;

void pump()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// The sales list as the view sees it, fed by the benchmark instead of the server: a page the
// view asks for never comes.
class FedInvoiceList final : public InvoiceListController
{
public:
    InvoiceListState build(Ref&) override { return InvoiceListLoaded{}; }

private:
    QCoro::Task<InvoicePage> fetch(int) override
    {
        co_await QCoro::sleepFor(std::chrono::hours(24));
        co_return InvoicePage{};
    }
};

Invoice benchInvoice(int i)
{
    Invoice invoice;
    invoice.id = i;
    invoice.type = InvoiceType::sales;
    invoice.number = QString::number(100'000 + i);
    invoice.date = QDateTime(QDate(2024, 1, 1).addDays(i % 700), QTime(0, 0));
    invoice.status = i % 5 == 0   ? InvoiceStatus::paid
                     : i % 7 == 0 ? InvoiceStatus::draft
                                  : InvoiceStatus::issued;
    invoice.total = 1'500'000 + qint64(i) * 37;
    invoice.outstandingTotal = invoice.status == InvoiceStatus::issued ? invoice.total : 0;
    invoice.daysOverdue = i % 9 == 0 ? std::optional<qint64>(i % 40) : std::nullopt;
    invoice.canEdit = invoice.status == InvoiceStatus::draft;
    invoice.canCancel = invoice.status == InvoiceStatus::issued;
    InvoicePartySummary party;
    party.id = i % 300 + 1;
    party.name = QStringLiteral("مشتری شماره %1").arg(party.id);
    invoice.party = party;
    invoice.partyId = party.id;
    return invoice;
}

Product benchProduct(int i)
{
    Product product;
    product.id = i;
    product.type = i % 7 == 0 ? ProductType::service : ProductType::goods;
    product.code = QStringLiteral("P-%1").arg(i);
    product.name = QStringLiteral("محصول شماره %1").arg(i);
    product.unit = QStringLiteral("عدد");
    product.salePrice = 1'000'000 + i * 10;
    product.trackStock = i % 7 != 0;
    product.stockQuantity = i % 90;
    return product;
}

std::vector<double> pageInvoices()
{
    ProviderContainer container({invoiceListControllerProvider.overrideWith(
        [] { return std::make_shared<FedInvoiceList>(); })});
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* view = new InvoiceListView(container, InvoiceType::sales, false, &window);
    layout->addWidget(view);
    window.resize(1280, 800);
    window.show();
    pump();

    InvoiceListController& list = container.read(invoiceListControllerProvider.notifier());
    QAbstractScrollArea* area = view->listView();
    std::vector<Invoice> items;
    items.reserve(size_t(kInvoices));
    std::vector<double> frames;
    for (int first = 1; first <= kInvoices; first += kInvoicePageSize) {
        for (int i = first; i < first + kInvoicePageSize && i <= kInvoices; ++i)
            items.push_back(benchInvoice(i));
        // The controller's new state is made before the clock starts: copying the records is
        // the controller's cost, not the screen's.
        InvoiceListLoaded next;
        next.invoices = items;
        next.hasMore = int(items.size()) < kInvoices;
        QElapsedTimer timer;
        timer.start();
        list.setState(std::move(next));
        QCoreApplication::processEvents();
        area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
        area->grab();
        frames.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    return frames;
}

// The catalog in memory, answered at once.
QCoro::Task<ProductPage> productPage(std::shared_ptr<const std::vector<Product>> catalog,
                                     ProductListQuery query)
{
    ProductPage page;
    const size_t from = size_t(query.page - 1) * kProductPageSize;
    for (size_t i = from; i < catalog->size() && i < from + kProductPageSize; ++i)
        page.data.push_back((*catalog)[i]);
    page.hasMore = from + kProductPageSize < catalog->size();
    co_return page;
}

std::vector<double> pagePicker()
{
    auto catalog = std::make_shared<std::vector<Product>>();
    for (int i = 1; i <= kProducts; ++i)
        catalog->push_back(benchProduct(i));
    FakeClock clock;
    ProviderContainer container(
        {clockProvider.overrideWithValue(static_cast<Clock*>(&clock)),
         productPageSourceProvider.overrideWithValue(ProductPageSource(
             [catalog](ProductListQuery query) { return productPage(catalog, query); }))});
    const auto& form = invoiceFormControllerProvider(std::nullopt);
    const Subscription keep = container.listen(form, [](const auto&, const auto&) {});

    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    ProductPickerOptions options;
    // All products, not the frequent ones.
    options.initialSelection = ProductPickerSelection{false, std::nullopt};
    auto* sheet = new ProductPickerSheet(
        container, form,
        [&container, &form]() -> InvoiceFormController& { return container.read(form.notifier()); },
        options, true, [] {}, &window);
    layout->addWidget(sheet);
    window.resize(920, 720);
    window.show();
    while (sheet->controller().state().loading)
        QCoreApplication::processEvents();
    pump();
    // Some products on the form, so rows draw their quantities too.
    for (int i = 0; i < 5; ++i)
        sheet->add(sheet->controller().state().items[size_t(i)]);
    pump();

    std::vector<double> frames;
    while (sheet->controller().state().hasMore) {
        const size_t before = sheet->shownIds().size();
        QElapsedTimer timer;
        timer.start();
        sheet->controller().loadMore();
        while (sheet->shownIds().size() == before)
            QCoreApplication::processEvents();
        sheet->list()->verticalScrollBar()->setValue(sheet->list()->verticalScrollBar()->maximum());
        sheet->list()->grab();
        frames.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    return frames;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc > 1 && std::atoi(argv[1]) >= 2 * kInvoicePageSize)
        kInvoices = std::atoi(argv[1]);
    if (argc > 2 && std::atoi(argv[2]) >= 2 * kProductPageSize)
        kProducts = std::atoi(argv[2]);
    QApplication app(argc, argv);
    QGuiApplication::setLayoutDirection(Qt::RightToLeft);
    registerAppFonts(QStringLiteral(ORVANE_SOURCE_DIR "/assets/fonts"));
    applyOrvaneTheme(app, buildOrvaneTheme());

    const std::vector<double> invoices = pageInvoices();
    const std::vector<double> products = pagePicker();
    std::printf("invoices=%d invoice_page_ms=%s products=%d picker_page_ms=%s\n", kInvoices,
                qPrintable(spread(invoices)), kProducts, qPrintable(spread(products)));
    return 0;
}
