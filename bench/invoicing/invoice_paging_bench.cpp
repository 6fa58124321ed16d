// Long lists of the invoicing screens: the sales list taking 10,000 invoices a page of 15 at a
// time, and the product picker paging through 10,000 products 20 at a time, as scrolling to the
// end brings them. For each page, the time from the page's arrival to the rows on screen (the
// list scrolled to its new end, laid out and painted), in milliseconds: median/95th
// percentile/worst; the frame budget is 16 ms. For the sales list also the pages over that
// budget and the heap it holds per 1,000 invoices, on screen and after leaving it. Usage:
// [invoices (default 10,000)] [products (default 10,000)]. Prints "invoices=<n>
// invoice_page_ms=… invoice_pages_over_16ms=… invoice_kib_per_1000=…
// invoice_kib_per_1000_after_leaving=… products=<n> picker_page_ms=…"; ORVANE_BENCH_TRACE set
// prints every 50th invoice page as it goes.

#include "app/app_fonts.h"
#include "bench_timing.h"
#include "catalog/product_picker_providers.h"
#include "features/invoicing/invoice_list_page.h"
#include "features/invoicing/product_picker_sheet.h"
#include "foundation/foundation_providers.h"
#include "invoicing/invoice_list_controller.h"
#include "invoicing/invoicing_providers.h"
#include "platform/time/clock.h"
#include "platform/ui/detached.h"
#include "widgets/theme_application.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QCoroSignal>
#include <QCoroTimer>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <malloc.h>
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
    // The server lists invoices with their lines.
    for (int l = 0; l < 3 + i % 4; ++l) {
        InvoiceLine line;
        line.id = qint64(i) * 10 + l;
        line.productId = (i * 7 + l) % 5'000 + 1;
        line.description = QStringLiteral("کالای شماره %1").arg(*line.productId);
        line.itemCode = QStringLiteral("P-%1").arg(*line.productId);
        line.unit = QStringLiteral("عدد");
        line.itemType = ProductType::goods;
        line.quantity = 1 + l;
        line.unitPrice = 250'000 + l * 1'000;
        line.lineTotal = qint64(line.quantity) * line.unitPrice;
        invoice.lines.push_back(std::move(line));
    }
    return invoice;
}

// The sales list with the server's pages held back: page n is answered, as from the network,
// only when the benchmark lets the next answer through, so the clock starts at its arrival.
class FedInvoiceList final : public InvoiceListController
{
public:
    FedInvoiceList(std::shared_ptr<const std::vector<Invoice>> all, QTimer& arrival)
        : m_all(std::move(all)), m_arrival(arrival)
    {
    }
    InvoiceListState build(Ref&) override { return InvoiceListShape::firstPage(pageOf(1)); }

private:
    InvoicePage pageOf(int page) const
    {
        InvoicePage answer;
        const size_t from = size_t(page - 1) * kInvoicePageSize;
        for (size_t i = from; i < m_all->size() && i < from + kInvoicePageSize; ++i)
            answer.data.push_back((*m_all)[i]);
        answer.hasMore = from + kInvoicePageSize < m_all->size();
        return answer;
    }
    QCoro::Task<InvoicePage> fetch(int page) override
    {
        co_await qCoro(&m_arrival, &QTimer::timeout);
        co_return pageOf(page);
    }

    std::shared_ptr<const std::vector<Invoice>> m_all;
    QTimer& m_arrival;
};

// Bytes the heap holds.
double heapBytes()
{
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks) + double(info.hblkhd);
}

struct InvoicePaging
{
    std::vector<double> frames;
    double kibPer1000 = 0;
    double kibPer1000AfterLeaving = 0;
};

// For each further page: from its arrival through the controller, the list's rows, layout and
// paint to the list on screen at its new end. Then the heap the list adds per 1,000 invoices,
// on screen and after the page has left (the controller keeps its list).
InvoicePaging pageInvoices()
{
    auto all = std::make_shared<std::vector<Invoice>>();
    for (int i = 1; i <= kInvoices; ++i)
        all->push_back(benchInvoice(i));
    QTimer arrival;
    arrival.setSingleShot(true);
    arrival.setInterval(0);
    ProviderContainer container({invoiceListControllerProvider.overrideWith(
        [all, &arrival] { return std::make_shared<FedInvoiceList>(all, arrival); })});
    InvoicePaging result;
    auto window = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    auto* view = new InvoiceListView(container, InvoiceType::sales, false, window.get());
    layout->addWidget(view);
    window->resize(1280, 800);
    window->show();
    pump();

    InvoiceListController& list = container.read(invoiceListControllerProvider.notifier());
    const auto shown = [&] {
        const auto* loaded = std::get_if<InvoiceListLoaded>(&list.state());
        return loaded ? loaded->invoices.size() : size_t(0);
    };
    const auto hasMore = [&] {
        const auto* loaded = std::get_if<InvoiceListLoaded>(&list.state());
        return loaded && loaded->hasMore;
    };
    QAbstractScrollArea* area = view->listView();
    const double before = heapBytes();
    while (hasMore()) {
        // The next page asked for (scrolling to the end may have asked already) and on its way.
        runDetached(list.loadMore());
        pump();
        const size_t count = shown();
        QElapsedTimer timer;
        timer.start();
        arrival.start();
        while (shown() == count)
            QCoreApplication::processEvents();
        area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
        area->grab();
        result.frames.push_back(double(timer.nsecsElapsed()) / 1e6);
        if (std::getenv("ORVANE_BENCH_TRACE") && result.frames.size() % 50 == 0)
            std::fprintf(stderr, "invoices=%zu page_ms=%.2f\n", shown(), result.frames.back());
    }
    const double thousands = double(shown() - kInvoicePageSize) / 1000.0;
    result.kibPer1000 = (heapBytes() - before) / 1024.0 / thousands;
    window.reset();
    pump();
    result.kibPer1000AfterLeaving = (heapBytes() - before) / 1024.0 / thousands;
    return result;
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

    const InvoicePaging invoices = pageInvoices();
    const std::vector<double> products = pagePicker();
    const auto overFrame = std::count_if(invoices.frames.begin(), invoices.frames.end(),
                                         [](double ms) { return ms > 16.0; });
    std::printf("invoices=%d invoice_page_ms=%s invoice_pages_over_16ms=%d "
                "invoice_kib_per_1000=%.0f invoice_kib_per_1000_after_leaving=%.0f products=%d "
                "picker_page_ms=%s\n",
                kInvoices, qPrintable(spread(invoices.frames)), int(overFrame), invoices.kibPer1000,
                invoices.kibPer1000AfterLeaving, kProducts, qPrintable(spread(products)));
    return 0;
}
