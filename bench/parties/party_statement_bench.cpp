// A party's statement of 5,000 rows: each page of 50 as the server answers it, read and appended
// to the rows already held, in milliseconds (median, 95th percentile and worst; the target is one
// frame, 16 ms); then the whole range read page after page and printed as A4 PDF (about 100
// pages; target under 5 s); and the statement tab taking each page, its new rows added and the
// tab laid out and painted, in milliseconds, for every page (target one frame), with the rows
// measured on the way. Usage: [rows (default 5,000)]. Prints "rows=5000
// page_ms=<median>/<p95>/<max> tab_rows=<n> tab_ms=<median>/<p95>/<max> last_tab_ms=<ms>
// measured=<rows> pdf_ms=<ms> pdf_pages=<n>".

#include "app/app_fonts.h"
#include "bench_timing.h"
#include "features/parties/party_statement_tab.h"
#include "features/printing/party_statement_pdf_builder.h"
#include "parties/parties_providers.h"
#include "parties/party_statement_controller.h"
#include "parties/party_statement_export.h"
#include "platform/ui/detached.h"
#include "widgets/paged_list_view.h"
#include "widgets/theme_application.h"

#include <QApplication>
#include <QCoroTimer>
#include <QElapsedTimer>
#include <QScrollArea>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace orvane {
namespace {

constexpr int kPageSize = 50;

// Page `page` as the server sends it: a sale, a receipt, now and then a cheque.
Json answerFor(int page, int lastPage)
{
    Json rows = Json::array();
    for (int i = 0; i < kPageSize; ++i) {
        const int n = (page - 1) * kPageSize + i + 1;
        const bool sale = n % 3 != 0;
        rows.push_back(
            {{"date", QDate(2024, 3, 20).addDays(n / 20).toString(Qt::ISODate).toStdString()},
             {"entry_number", n},
             {"description", sale ? "فروش کالا طبق فاکتور" : "دریافت وجه نقد"},
             {"debit", sale ? 1'250'000 : 0},
             {"credit", sale ? 0 : 2'000'000},
             {"running_balance", 500'000 * (n % 7) - 1'000'000},
             {"source_type", sale ? "App\\Models\\Invoice" : "App\\Models\\TreasuryTransaction"},
             {"source_id", std::to_string(n)},
             {"can_erase", !sale}});
    }
    return {{"data", {{"opening_balance", 0}, {"closing_balance", 1'500'000}, {"rows", rows}}},
            {"meta", {{"current_page", page}, {"last_page", lastPage}}}};
}

// The statement as the tab sees it, fed by the benchmark instead of the server: a page the tab
// asks for never comes.
class FedStatement final : public PartyStatementController
{
public:
    using PartyStatementController::PartyStatementController;
    PartyStatementState build(Ref&) override { return PartyStatementLoading{}; }

protected:
    QCoro::Task<PartyStatementPage> fetch(int) override
    {
        co_await QCoro::sleepFor(std::chrono::hours(24));
        co_return PartyStatementPage{};
    }
};

} // namespace
} // namespace orvane

int main(int argc, char** argv)
{
    using namespace orvane;
    QApplication app(argc, argv);
    registerAppFonts(QStringLiteral(ORVANE_SOURCE_DIR "/assets/fonts"));
    const int rowCount = argc > 1 ? std::max(kPageSize, std::atoi(argv[1])) : 5000;
    const int lastPage = (rowCount + kPageSize - 1) / kPageSize;
    std::vector<Json> answers;
    for (int page = 1; page <= lastPage; ++page)
        answers.push_back(answerFor(page, lastPage));

    // Paging in: each answer read and appended as the statement's controller does.
    std::vector<double> pageTimes;
    PartyStatementLoaded held;
    for (const Json& answer : answers) {
        QElapsedTimer timer;
        timer.start();
        PartyStatementPage page = PartyStatementPage::fromAnswer(answer);
        if (&answer == &answers.front())
            held = PartyStatementShape::firstPage(std::move(page));
        else
            PartyStatementShape::appendPage(held, std::move(page));
        pageTimes.push_back(double(timer.nsecsElapsed()) / 1e6);
    }

    // The tab taking the same pages: the state each page makes is built before the clock starts.
    std::vector<double> tabTimes;
    int measured = 0;
    {
        QGuiApplication::setLayoutDirection(Qt::RightToLeft);
        applyOrvaneTheme(app, buildOrvaneTheme());
        const PartyStatementQuery query{1, std::nullopt, std::nullopt};
        ProviderContainer container({partyStatementControllerProvider(query).overrideWith(
            [query] { return std::make_shared<FedStatement>(query); })});
        QScrollArea area;
        area.setWidgetResizable(true);
        auto* tab = new PartyStatementTab(container, 1, QStringLiteral("رضا کریمی"));
        area.setWidget(tab);
        area.resize(900, 800);
        area.show();
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
        PartyStatementController& statement =
            container.read(partyStatementControllerProvider(query).notifier());
        PartyStatementLoaded shown;
        for (const Json& answer : answers) {
            PartyStatementPage page = PartyStatementPage::fromAnswer(answer);
            if (&answer == &answers.front())
                shown = PartyStatementShape::firstPage(std::move(page));
            else
                PartyStatementShape::appendPage(shown, std::move(page));
            PartyStatementLoaded next = shown;
            QElapsedTimer timer;
            timer.start();
            statement.setState(std::move(next));
            QCoreApplication::processEvents();
            area.grab();
            tabTimes.push_back(double(timer.nsecsElapsed()) / 1e6);
        }
        if (auto* rows = tab->findChild<PagedListView*>(PartyStatementTab::kRowsKey))
            if (auto* delegate = qobject_cast<PagedRowDelegate*>(rows->itemDelegate()))
                measured = delegate->measuredRows();
    }

    // The whole range read again and printed.
    auto done = std::make_shared<bool>(false);
    auto bytes = std::make_shared<QByteArray>();
    QElapsedTimer timer;
    timer.start();
    runDetached([](const std::vector<Json>* pages, std::shared_ptr<QByteArray> out,
                   std::shared_ptr<bool> finished) -> QCoro::Task<> {
        try {
            WholePartyStatement whole = co_await readWholePartyStatement(
                [pages](int page) -> QCoro::Task<PartyStatementPage> {
                    co_return PartyStatementPage::fromAnswer(pages->at(size_t(page - 1)));
                });
            PartyStatementPrintData data;
            data.shopName = QStringLiteral("فروشگاه نمونه");
            data.partyName = QStringLiteral("رضا کریمی");
            data.openingBalance = whole.openingBalance;
            data.closingBalance = whole.closingBalance;
            data.rows = std::move(whole.rows);
            *out = co_await buildPartyStatementPdf(std::move(data));
        } catch (const std::exception& error) {
            std::fprintf(stderr, "failed: %s\n", error.what());
        }
        *finished = true;
    }(&answers, bytes, done));
    bench::settle([done] { return *done; }, 600000);
    const double pdfMs = double(timer.nsecsElapsed()) / 1e6;
    const qsizetype pdfPages =
        bytes->count("/Type /Page\n") + bytes->count("/Type /Page ") + bytes->count("/Type /Page>");
    std::printf("rows=%d page_ms=%s tab_rows=%d tab_ms=%s last_tab_ms=%.1f measured=%d pdf_ms=%.0f "
                "pdf_pages=%lld\n",
                int(held.rows.size()), qPrintable(bench::spread(pageTimes)),
                int(tabTimes.size()) * kPageSize, qPrintable(bench::spread(tabTimes)),
                tabTimes.empty() ? 0.0 : tabTimes.back(), measured, pdfMs,
                static_cast<long long>(pdfPages));
    return bytes->isEmpty() ? 1 : 0;
}
