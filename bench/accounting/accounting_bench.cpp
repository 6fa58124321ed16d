// The journal paged in over 10,000 entries (50 a page) and a chart of 2,000 accounts expanded.
// Each journal figure is the time from a page answered to its rows on screen and the next frame
// laid out and painted; the chart figure is the time from the loaded chart to the whole tree
// expanded, laid out and painted. Milliseconds, median/95th percentile/worst. Usage: [entries
// (default 10,000)] [accounts (default 2,000)]. Prints "journal_pages=<n> append_ms=…
// chart_accounts=<n> expand_ms=…".

#include "accounting/accounting_providers.h"
#include "accounting/journal_list_controller.h"
#include "app/app_fonts.h"
#include "bench_timing.h"
#include "features/accounting/chart_of_accounts_page.h"
#include "features/accounting/journal_entry_list_page.h"
#include "widgets/paged_list_view.h"
#include "widgets/theme_application.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTreeView>
#include <QVBoxLayout>

#include <cstdio>
#include <cstdlib>

namespace {

using namespace orvane;

int kEntries = 10'000;
int kAccounts = 2'000;
constexpr int kPageSize = 50;

JournalEntry benchEntry(qint64 id)
{
    JournalEntry entry;
    entry.id = id;
    entry.number = QStringLiteral("J-%1").arg(id);
    entry.date = QDateTime(QDate(2025, 4, 1).addDays(id % 300), QTime(0, 0));
    if (id % 4)
        entry.description = QStringLiteral("پرداخت اجاره‌ی شماره %1").arg(id);
    entry.isManual = id % 3 == 0;
    if (!entry.isManual)
        entry.source = QStringLiteral("invoice");
    entry.total = 125'000 * (id % 40 + 1);
    return entry;
}

// The server's part, in memory: every page answered at once.
class MemoryJournal final : public JournalListController
{
private:
    QCoro::Task<JournalListPage> fetch(int page) override
    {
        JournalListPage answer;
        const int first = (page - 1) * kPageSize;
        for (int i = first; i < std::min(first + kPageSize, kEntries); ++i)
            answer.data.push_back(benchEntry(kEntries - i));
        answer.hasMore = first + kPageSize < kEntries;
        co_return answer;
    }
};

// Four levels: 5 groups, 5 generals each, 8 subs each, the rest details spread under the subs.
std::vector<Account> benchChart()
{
    std::vector<Account> accounts;
    const auto add = [&](qint64 id, std::optional<qint64> parent, AccountLevel level) {
        Account account;
        account.id = id;
        account.parentId = parent;
        account.level = level;
        account.type = AccountType::asset;
        account.code = QString::number(id);
        account.name = QStringLiteral("حساب %1").arg(id);
        account.isPostable = level == AccountLevel::detail;
        account.isActive = true;
        accounts.push_back(account);
    };
    qint64 next = 1;
    std::vector<qint64> subs;
    for (int g = 0; g < 5; ++g) {
        const qint64 group = next++;
        add(group, std::nullopt, AccountLevel::group);
        for (int c = 0; c < 5; ++c) {
            const qint64 general = next++;
            add(general, group, AccountLevel::general);
            for (int s = 0; s < 8; ++s) {
                subs.push_back(next);
                add(next++, general, AccountLevel::sub);
            }
        }
    }
    for (int i = 0; int(accounts.size()) < kAccounts; ++i)
        add(next++, subs[std::size_t(i) % subs.size()], AccountLevel::detail);
    return accounts;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc > 1 && std::atoi(argv[1]) >= 2 * kPageSize)
        kEntries = std::atoi(argv[1]);
    if (argc > 2 && std::atoi(argv[2]) > 0)
        kAccounts = std::atoi(argv[2]);
    QApplication app(argc, argv);
    QGuiApplication::setLayoutDirection(Qt::RightToLeft);
    registerAppFonts(QStringLiteral(ORVANE_SOURCE_DIR "/assets/fonts"));
    applyOrvaneTheme(app, buildOrvaneTheme());

    ProviderContainer container({journalListControllerProvider.overrideWith(
        [] { return std::make_shared<MemoryJournal>(); })});

    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* journal = new JournalEntryListPage(container, &window);
    layout->addWidget(journal);
    window.resize(1280, 800);
    window.show();
    auto* list = journal->findChild<PagedListView*>(JournalEntryListPage::kListKey);
    const auto rows = [list] { return list->model()->rowCount(); };
    while (rows() < kPageSize)
        QCoreApplication::processEvents();

    std::vector<double> appends;
    JournalListController& controller = container.read(journalListControllerProvider.notifier());
    while (std::get<JournalListLoaded>(controller.state()).hasMore) {
        const int before = rows();
        QElapsedTimer timer;
        timer.start();
        controller.loadMore();
        while (rows() == before)
            QCoreApplication::processEvents();
        // Scrolled to the new end, as the user who asked for it is.
        list->scrollToBottom();
        appends.push_back(bench::frameAfter(timer, journal));
    }
    const int pages = int(appends.size()) + 1;

    delete journal;
    const std::vector<Account> chart = benchChart();
    std::vector<double> expands;
    for (int run = 0; run < 20; ++run) {
        auto* tree = new QTreeView(&window);
        layout->addWidget(tree);
        auto* model = new AccountTreeModel(tree);
        tree->setModel(model);
        tree->setUniformRowHeights(true);
        QCoreApplication::processEvents();
        QElapsedTimer timer;
        timer.start();
        model->setAccounts(chart);
        tree->expandAll();
        expands.push_back(bench::frameAfter(timer, tree));
        delete tree;
    }

    std::printf("journal_pages=%d append_ms=%s chart_accounts=%d expand_ms=%s\n", pages,
                qPrintable(bench::spread(appends)), kAccounts, qPrintable(bench::spread(expands)));
    return 0;
}
