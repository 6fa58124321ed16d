// The tax-system overview for a business with many invoices needing attention: the overview
// answer read from its text (2,000 items), and the overview page made over 300 items already
// read (the second argument gives another count), laid out 1280 wide and painted. Prints the
// median and worst of a few runs of each beside its budget (20 ms and 100 ms); exits 1 over
// either.

#include "app/app_fonts.h"
#include "bench_timing.h"
#include "features/mudian/mudian_overview_page.h"
#include "mudian/models/mudian_settings.h"
#include "mudian/mudian_providers.h"
#include "mudian/mudian_repository.h"
#include "platform/http/json.h"
#include "widgets/theme_application.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace orvane;

namespace {

std::string overviewAnswer(int items)
{
    Json list = Json::array();
    const char* statuses[] = {"none", "rejected", "blocked", "pending"};
    for (int i = 0; i < items; ++i)
        list.push_back(Json{
            {"invoice_id", 5000 + i},
            {"number", 14000 + i},
            {"date", "2025-03-" + std::to_string(10 + i % 18)},
            {"total", 12'500'000 + i},
            {"status", statuses[i % 4]},
            {"party_name", i % 3 == 0 ? Json(nullptr) : Json("مشتری شماره " + std::to_string(i))},
            {"label", "رد شده"},
            {"message",
             "یکی از کالاهای این فاکتور شناسه‌ی کالا ندارد."},
            {"fix",
             i % 2 == 0 ? Json("شناسه‌ی ۱۳ رقمی را وارد کنید.") : Json("")},
            {"days_left", i % 8}});
    return Json{
        {"data",
         {{"counts", {{"pending", 120}, {"sent", 40}, {"confirmed", 3200}, {"rejected", 9}}},
          {"needs_attention", items},
          {"items", std::move(list)}}}}
        .dump();
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QGuiApplication::setLayoutDirection(Qt::RightToLeft);
    registerAppFonts(QStringLiteral(ORVANE_SOURCE_DIR "/assets/fonts"));
    applyOrvaneTheme(app, buildOrvaneTheme());
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;

    const std::string answer = overviewAnswer(2000);
    std::vector<double> reads;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        const Json parsed = Json::parse(answer);
        const MudianOverview overview = MudianOverview::fromJson(parsed.at("data"));
        reads.push_back(double(timer.nsecsElapsed()) / 1e6);
        if (overview.items.size() != 2000)
            return 2;
    }

    const int tiles = argc > 2 ? std::max(1, std::atoi(argv[2])) : 300;
    const MudianOverview shown =
        MudianOverview::fromJson(Json::parse(overviewAnswer(tiles)).at("data"));
    // No server: the page's send-all is never pressed here.
    ProviderContainer container(
        {mudianOverviewProvider.overrideWithValue(shown),
         mudianRepositoryProvider.overrideWithValue(std::make_shared<MudianRepository>(nullptr))});
    const std::vector<double> pages = bench::pageFrames(
        [&container](QWidget* window) { return new MudianOverviewPage(container, window); }, runs);

    const bench::Figures read = bench::figuresOf(reads);
    const bench::Figures page = bench::figuresOf(pages);
    std::printf(
        "overview answer, 2,000 items, read: median %.1f ms, worst %.1f ms (budget 20 ms)\n",
        read.median, read.worst);
    std::printf("overview page, %d items, made and painted: median %.1f ms, worst %.1f ms "
                "(budget 100 ms)\n",
                tiles, page.median, page.worst);
    return read.median <= 20 && page.median <= 100 ? 0 : 1;
}
