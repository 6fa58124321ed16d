// The party list page taking 10,000 parties a page of 20 at a time, as scrolling to the end
// brings them: for each page, the time the page takes to add its rows when the list state
// changes, and that plus the next frame (the list scrolled to its new end, laid out and
// painted), in milliseconds (median, 95th percentile and worst); then the resident
// memory the rows add per 1,000 rows, in KiB. Usage: [parties (default 10,000)];
// ORVANE_BENCH_TRACE set prints every 25th page as it goes:
// "parties=10000 append_ms=<median>/<p95>/<max> frame_ms=<median>/<p95>/<max> kib_per_1000_rows=<m>".

#include "app/app_fonts.h"
#include "bench_timing.h"
#include "features/parties/party_list_page.h"
#include "parties/parties_providers.h"
#include "parties/party_list_controller.h"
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

int kParties = 10'000;
constexpr int kPageSize = 20;

// The list as the page sees it, fed by the benchmark instead of the server. The next page the
// page asks for when scrolled to the end never comes: the benchmark brings the pages itself.
class FedPartyList final : public PartyListController
{
public:
    PartyListState build(Ref&) override { return PartyListLoaded{}; }

protected:
    QCoro::Task<PartyPage> fetch(int) override
    {
        co_await QCoro::sleepFor(std::chrono::hours(24));
        co_return PartyPage{};
    }
};

Party benchParty(int i)
{
    Party party;
    party.id = i;
    party.type =
        i % 5 == 0 ? PartyType::supplier : (i % 17 == 0 ? PartyType::both : PartyType::customer);
    party.name = QStringLiteral("طرف‌حساب شماره %1").arg(i);
    if (i % 4 != 0)
        party.phone = QStringLiteral("0912%1").arg(1'000'000 + i);
    party.isActive = i % 11 != 0;
    party.outstandingBalance = (i % 3 - 1) * (250'000 + i * 10);
    return party;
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
        kParties = std::atoi(argv[1]);
    QApplication app(argc, argv);
    QGuiApplication::setLayoutDirection(Qt::RightToLeft);
    registerAppFonts(QStringLiteral(ORVANE_SOURCE_DIR "/assets/fonts"));
    applyOrvaneTheme(app, buildOrvaneTheme());

    ProviderContainer container({partyListControllerProvider.overrideWith(
        [] { return std::make_shared<FedPartyList>(); })});
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* page = new PartyListPage(container, &window);
    layout->addWidget(page);
    window.resize(1280, 800);
    window.show();
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();

    PartyListController& list = container.read(partyListControllerProvider.notifier());
    auto* area = page->findChild<QAbstractScrollArea*>(PartyListPage::kKeys.list);
    std::vector<Party> items;
    items.reserve(kParties);
    std::vector<double> appends;
    std::vector<double> frames;
    long before = 0;
    for (int first = 1; first <= kParties; first += kPageSize) {
        for (int i = first; i < first + kPageSize; ++i)
            items.push_back(benchParty(i));
        if (first == 1 + kPageSize)
            before = residentKiB(); // after the first page: the page's own widgets are there
        // The controller's new state is made before the clock starts: copying the records is
        // the controller's cost, not the page's.
        PartyListLoaded next{items, int(items.size()) < kParties, false};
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
    const double perThousand = double(after - before) / double(kParties - kPageSize) * 1000.0;
    std::printf("parties=%d append_ms=%s frame_ms=%s kib_per_1000_rows=%.0f\n", kParties,
                qPrintable(spread(appends)), qPrintable(spread(frames)), perThousand);
    return 0;
}
