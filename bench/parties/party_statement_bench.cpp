// A party's statement of 5,000 rows: each page of 50 as the server answers it, read and appended
// to the rows already held, in milliseconds (median, 95th percentile and worst; the target is one
// frame, 16 ms); then the whole range read page after page and printed as A4 PDF (about 100
// pages; target under 5 s). Usage: [rows (default 5,000)]. Prints
// "rows=5000 page_ms=<median>/<p95>/<max> pdf_ms=<ms> pdf_pages=<n>".

#include "app/app_fonts.h"
#include "bench_timing.h"
#include "features/printing/party_statement_pdf_builder.h"
#include "parties/party_statement_controller.h"
#include "parties/party_statement_export.h"
#include "platform/ui/detached.h"

#include <QApplication>
#include <QElapsedTimer>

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
    std::printf("rows=%d page_ms=%s pdf_ms=%.0f pdf_pages=%lld\n", int(held.rows.size()),
                qPrintable(bench::spread(pageTimes)), pdfMs, static_cast<long long>(pdfPages));
    return bytes->isEmpty() ? 1 : 0;
}
