// The pickers over long lists: the party picker paging through 10,000 parties (50 a page) and
// searching them keystroke by keystroke, and the ledger-account picker over 2,000 accounts
// filtered keystroke by keystroke. Each figure is the time from the event (a page answered, a
// keystroke typed, the pause after a keystroke ended) to the rows on screen and the next frame
// laid out and the whole picker painted, in milliseconds: median/95th percentile/worst. The
// frame budget is 16 ms. Usage: [parties (default 10,000)] [accounts (default 2,000)]. Prints
// "party_pages=<n> append_ms=… party_keystroke_ms=… party_search_ms=… ledger_accounts=<n>
// ledger_keystroke_ms=…".

#include "app/app_fonts.h"
#include "bench_timing.h"
#include "foundation/foundation_providers.h"
#include "parties/parties_providers.h"
#include "parties/party_picker_controller.h"
#include "platform/time/clock.h"
#include "widgets/ledger_account_picker.h"
#include "widgets/party_picker_sheet.h"
#include "widgets/theme_application.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

using namespace orvane;
using namespace std::chrono_literals;

int kParties = 10'000;
int kAccounts = 2'000;
constexpr int kPageSize = 50;

using bench::spread;

Party benchParty(qint64 id)
{
    Party party;
    party.id = id;
    party.type = id % 3 == 0 ? PartyType::supplier : PartyType::customer;
    party.name = QStringLiteral("مشتری شماره %1").arg(id);
    party.phone = QStringLiteral("0912%1").arg(id, 7, 10, QLatin1Char('0'));
    party.isActive = true;
    party.outstandingBalance = (id % 5 - 2) * 125'000;
    return party;
}

// The server's part, in memory: pages of the parties that match, answered at once.
class MemoryParties
{
public:
    MemoryParties()
    {
        for (qint64 id = 1; id <= kParties; ++id)
            m_parties.push_back(benchParty(id));
    }
    QCoro::Task<PartyPage> page(PartyListRequest request) const
    {
        std::vector<const Party*> matching;
        for (const Party& party : m_parties)
            if (!request.q || party.name.contains(*request.q) || party.phone->contains(*request.q))
                matching.push_back(&party);
        PartyPage page;
        const size_t from = size_t(request.page - 1) * kPageSize;
        for (size_t i = from; i < matching.size() && i < from + kPageSize; ++i)
            page.data.push_back(*matching[i]);
        page.hasMore = from + kPageSize < matching.size();
        co_return page;
    }

private:
    std::vector<Party> m_parties;
};

void pump()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

void scrollToEnd(QWidget* sheet)
{
    auto* list = sheet->findChild<QAbstractScrollArea*>(PartyPickerSheet::kListKey);
    list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
}

void typeKey(QWidget* field, QChar c)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
    QApplication::sendEvent(field, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
    QApplication::sendEvent(field, &release);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc > 1 && std::atoi(argv[1]) >= 2 * kPageSize)
        kParties = std::atoi(argv[1]);
    if (argc > 2 && std::atoi(argv[2]) > 0)
        kAccounts = std::atoi(argv[2]);
    QApplication app(argc, argv);
    QGuiApplication::setLayoutDirection(Qt::RightToLeft);
    registerAppFonts(QStringLiteral(ORVANE_SOURCE_DIR "/assets/fonts"));
    applyOrvaneTheme(app, buildOrvaneTheme());

    FakeClock clock;
    auto memory = std::make_shared<MemoryParties>();
    ProviderContainer container(
        {clockProvider.overrideWithValue(&clock),
         partyPageSourceProvider.overrideWithValue(PartyPageSource(
             [memory](PartyListRequest request) { return memory->page(std::move(request)); }))});

    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* sheet = new PartyPickerSheet(container, false, true,
                                       ModalCloser<Party>(std::make_shared<detail::ModalState>(),
                                                          std::make_shared<std::optional<Party>>()),
                                       &window);
    layout->addWidget(sheet);
    window.resize(560, 680);
    window.show();
    pump();

    // Paging: each further page, from the ask to the frame that shows it.
    std::vector<double> appends;
    while (sheet->controller().state().hasMore) {
        const size_t before = sheet->shownIds().size();
        QElapsedTimer timer;
        timer.start();
        sheet->controller().loadMore();
        while (sheet->shownIds().size() == before)
            QCoreApplication::processEvents();
        // Scrolled to the new end, as the user who asked for it is.
        scrollToEnd(sheet);
        sheet->grab();
        appends.push_back(double(timer.nsecsElapsed()) / 1e6);
    }

    // Searching: each keystroke's pause ending, to the frame with the new first page.
    // Typing: each keystroke to its frame (the field changed, the pause restarted).
    std::vector<double> searches;
    std::vector<double> keystrokes;
    auto* search = sheet->findChild<QLineEdit*>(PartyPickerSheet::kSearchKey);
    for (const QString& word : {QStringLiteral("مشتری شماره 12"), QStringLiteral("0912000")}) {
        search->clear();
        clock.advance(kPickerSearchPause);
        while (sheet->controller().state().loading)
            QCoreApplication::processEvents();
        pump();
        for (const QChar c : word) {
            QElapsedTimer typed;
            typed.start();
            typeKey(search, c);
            QCoreApplication::processEvents();
            sheet->grab();
            keystrokes.push_back(double(typed.nsecsElapsed()) / 1e6);
            QElapsedTimer timer;
            timer.start();
            clock.advance(kPickerSearchPause);
            while (sheet->controller().state().loading)
                QCoreApplication::processEvents();
            QCoreApplication::processEvents();
            sheet->grab();
            searches.push_back(double(timer.nsecsElapsed()) / 1e6);
        }
    }

    // The ledger picker: every keystroke filters the rows at once.
    std::vector<Account> chart;
    for (int i = 1; i <= kAccounts; ++i) {
        Account account;
        account.id = i;
        account.parentId = i > 10 ? std::optional<qint64>((i - 1) / 10) : std::nullopt;
        account.code = QString::number(1000 + i);
        account.name = QStringLiteral("حساب %1").arg(i);
        account.type = AccountType(i % 5);
        chart.push_back(account);
    }
    LedgerAccountPickerOptions options;
    options.accounts = chart;
    options.noneLabel = QStringLiteral("بدون حساب");
    options.title = QStringLiteral("حساب");
    QWidget ledgerWindow;
    auto* ledgerLayout = new QVBoxLayout(&ledgerWindow);
    auto* ledger = new LedgerAccountPickerSheet(
        options, [](LedgerAccountChoice) {}, &ledgerWindow);
    ledgerLayout->addWidget(ledger);
    ledgerWindow.resize(640, 700);
    ledgerWindow.show();
    pump();
    std::vector<double> ledgerKeystrokes;
    auto* ledgerSearch =
        ledger->findChild<QLineEdit*>(LedgerAccountPickerSheet::kDefaultSearchObjectName);
    for (const QString& word :
         {QStringLiteral("حساب 12"), QStringLiteral("1015"), QStringLiteral("دارایی")}) {
        ledgerSearch->clear();
        pump();
        for (const QChar c : word) {
            QElapsedTimer timer;
            timer.start();
            typeKey(ledgerSearch, c);
            QCoreApplication::processEvents();
            ledger->grab(QRect(0, 0, 1, 1));
            ledgerKeystrokes.push_back(double(timer.nsecsElapsed()) / 1e6);
        }
    }

    std::printf("party_pages=%zu append_ms=%s party_keystroke_ms=%s party_search_ms=%s "
                "ledger_accounts=%d ledger_keystroke_ms=%s\n",
                appends.size(), qPrintable(spread(appends)), qPrintable(spread(keystrokes)),
                qPrintable(spread(searches)), kAccounts, qPrintable(spread(ledgerKeystrokes)));
    return 0;
}
