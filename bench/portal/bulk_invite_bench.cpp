// The bulk portal invitation paging through 5,000 parties, 20 a page, from a local server: the
// page's opening, from its making to its first rows painted; for each further page, the time from
// asking for it to its rows on the page (request, reading, rows and the frame that shows them)
// and the GUI's share of it, from its rows announced to the list to that frame;
// then, with every party loaded, each step of scrolling the page from its top to its end a view
// at a time (the scroll and its frame painted), the time one box takes to tick (the boxes of every
// row follow the picks) and select-all; the picking limits are checked as it goes (100 by
// select-all, 200 by hand) and a broken one fails the run. Usage: [parties (default 5,000)];
// prints "parties=5000 open_ms=<ms> page_ms=<median>/<p95>/<max> page_rows_ms=<...>
// scroll_ms=<...> tick_ms=<...> select_all_ms=<...> picked_by_all=100 picked_by_hand=200".

#include "app/app_fonts.h"
#include "bench_timing.h"
#include "features/portal/bulk_invite_page.h"
#include "features/portal/bulk_invite_rows.h"
#include "portal/bulk_invite_controller.h"
#include "support/local_scope.h"
#include "widgets/theme_application.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <httplib.h>

#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

using namespace orvane;

int kParties = 5'000;
constexpr int kPageSize = 20;

std::string pageOf(int page)
{
    Json data = Json::array();
    const int first = (page - 1) * kPageSize + 1;
    for (int id = first; id < first + kPageSize && id <= kParties; ++id)
        data.push_back(
            {{"id", id},
             {"type", "customer"},
             {"name", "مشتری شماره " + std::to_string(id)},
             {"is_active", true},
             // Every seventh has only a landline: its box stays closed.
             {"phone", id % 7 == 0 ? "021-88776655" : "0912" + std::to_string(1000000 + id)},
             {"outstanding_balance", 5'000'000 - id}});
    const int lastPage = (kParties + kPageSize - 1) / kPageSize;
    return Json{{"data", data}, {"meta", {{"current_page", page}, {"last_page", lastPage}}}}.dump();
}

bool drive(const std::function<bool()>& done)
{
    QElapsedTimer limit;
    limit.start();
    while (!done() && limit.elapsed() < 10'000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

using bench::spread;

// The milliseconds since `timer` started once the events waiting are handled and the whole of
// `window` is painted again.
double painted(QElapsedTimer& timer, QWidget& window)
{
    QCoreApplication::processEvents();
    window.repaint();
    return double(timer.nsecsElapsed()) / 1e6;
}

// A left click at `point` of `target`, as the pointer gives it.
void clickAt(QWidget* target, QPoint point)
{
    const QPointF local(point);
    const QPointF global(target->mapToGlobal(point));
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(target, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(target, &release);
}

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

    httplib::Server server;
    server.Get("/api/parties", [](const httplib::Request& request, httplib::Response& response) {
        const int page =
            request.has_param("page") ? std::atoi(request.get_param_value("page").c_str()) : 1;
        response.set_content(pageOf(page), "application/json");
    });
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread serving([&] { server.listen_after_bind(); });
    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(port);

    int failures = 0;
    {
        ProviderContainer container(testing::localScopeOverrides(base));
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        window.resize(1280, 800);
        window.show();
        QElapsedTimer opening;
        opening.start();
        auto* page = new BulkInvitePage(container, &window);
        layout->addWidget(page);
        auto* controller = page->findChild<BulkInviteController*>();
        drive([&] { return controller->state().parties.size() == size_t(kPageSize); });
        const double open = painted(opening, window);

        std::vector<double> pages;
        // The GUI's share of a page: from its rows announced to the list to their frame painted,
        // without the wait for the server.
        std::vector<double> rows;
        auto* list = page->findChild<PagedListView*>(BulkInvitePage::kListKey);
        qint64 announced = -1;
        QElapsedTimer timer;
        QObject::connect(list->model(), &QAbstractItemModel::rowsAboutToBeInserted, list,
                         [&] { announced = timer.nsecsElapsed(); });
        auto* more = page->findChild<QPushButton*>(BulkInvitePage::kLoadMoreKey);
        while (controller->state().more) {
            const size_t before = controller->state().parties.size();
            announced = -1;
            timer.start();
            more->click();
            if (!drive([&] { return controller->state().parties.size() > before; }))
                break;
            const double done = painted(timer, window);
            pages.push_back(done);
            if (announced >= 0)
                rows.push_back(done - double(announced) / 1e6);
        }
        const size_t loaded = controller->state().parties.size();

        // The page's own column scrolls, a view at a time, each step painted.
        QScrollArea* column = nullptr;
        for (QScrollArea* area : page->findChildren<QScrollArea*>())
            if (area->isVisible() && (!column || area->height() > column->height()))
                column = area;
        std::vector<double> scrolls;
        if (column) {
            QScrollBar* bar = column->verticalScrollBar();
            QCoreApplication::processEvents();
            while (bar->value() < bar->maximum()) {
                QElapsedTimer timer;
                timer.start();
                bar->setValue(bar->value() + bar->pageStep());
                scrolls.push_back(painted(timer, window));
            }
            bar->setValue(0);
            QCoreApplication::processEvents();
        }

        QCheckBox* selectAll = page->findChild<QCheckBox*>(BulkInvitePage::kSelectAllKey);
        std::vector<double> selectAlls;
        for (int round = 0; round < 9; ++round) {
            QElapsedTimer timer;
            timer.start();
            selectAll->click();
            QCoreApplication::processEvents();
            selectAlls.push_back(double(timer.nsecsElapsed()) / 1e6);
        }
        // Nine clicks end ticked: the first 100 reachable parties.
        const size_t byAll = controller->state().selection.size();
        selectAll->click();

        // Each row is brought into view and clicked where it shows, as the pointer would.
        std::vector<double> ticks;
        for (int id = 1; list && id <= 260; ++id) {
            const QModelIndex row = list->indexOfKey(BulkInvitePage::partyKey(id));
            if (!row.isValid() || !row.data(BulkInviteRows::kTickableRole).toBool())
                continue;
            list->scrollTo(row);
            QCoreApplication::processEvents();
            QElapsedTimer timer;
            timer.start();
            clickAt(list->viewport(), list->visualRect(row).center());
            ticks.push_back(painted(timer, window));
        }
        const size_t byHand = controller->state().selection.size();
        if (loaded != size_t(kParties) || byAll != 100 || byHand != 200)
            ++failures;
        std::printf("parties=%zu open_ms=%.2f page_ms=%s page_rows_ms=%s scroll_ms=%s tick_ms=%s "
                    "select_all_ms=%s picked_by_all=%zu picked_by_hand=%zu\n",
                    loaded, open, qPrintable(spread(pages)), qPrintable(spread(rows)),
                    qPrintable(spread(scrolls)), qPrintable(spread(ticks)),
                    qPrintable(spread(selectAlls)), byAll, byHand);
    }
    server.stop();
    serving.join();
    return failures == 0 ? 0 : 1;
}
