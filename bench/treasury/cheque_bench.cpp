// The cheque list page taking 5,000 cheques a page of 20 at a time, as scrolling to the end
// brings them: for each page, the time the page takes to add its rows when the list changes, and
// that plus the next frame (the list scrolled to its new end, laid out and painted). Then the
// photo viewer given a 12-megapixel photo: decoding it (with the checks of the safe reader) and
// showing it fitted to the window, a frame included. Times in milliseconds (median, 95th
// percentile and worst). Usage: [cheques (default 5,000)] [photo rounds (default 5)]; prints
// "cheques=5000 append_ms=<m/p95/max> frame_ms=<m/p95/max> photo_12mp_ms=<m/p95/max>".

#include "app/app_fonts.h"
#include "bench_timing.h"
#include "features/treasury/cheque_list_page.h"
#include "features/treasury/cheque_photo_view.h"
#include "treasury/cheque_list_controller.h"
#include "treasury/cheque_photo.h"
#include "treasury/treasury_providers.h"
#include "widgets/theme_application.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QBuffer>
#include <QCoroTimer>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

using namespace orvane;

int kCheques = 5'000;
constexpr int kPageSize = 20;

// A list fed by the benchmark instead of the server; the next page it is asked for never comes.
class FedChequeList final : public ChequeListController
{
public:
    FedChequeList() : ChequeListController(ChequeListQuery()) {}
    ChequeListState build(Ref&) override { return ChequeListLoaded{}; }

private:
    QCoro::Task<ChequePage> fetch(int) override
    {
        co_await QCoro::sleepFor(std::chrono::hours(24));
        co_return ChequePage{};
    }
};

Cheque benchCheque(int i)
{
    Cheque cheque;
    cheque.id = i;
    cheque.direction = i % 3 == 0 ? ChequeDirection::payable : ChequeDirection::receivable;
    cheque.chequeNumber = QString::number(778800 + i);
    cheque.bankName = QStringLiteral("بانک ملت");
    cheque.dueDate = QDate::currentDate().addDays(i % 90 - 10).startOfDay();
    cheque.status = i % 5 == 0 ? ChequeStatus::deposited : ChequeStatus::inHand;
    cheque.amount = 5'000'000 + i * 1'000;
    Party party;
    party.id = 100 + i % 40;
    party.name = QStringLiteral("مشتری شماره %1").arg(i % 40);
    cheque.party = party;
    return cheque;
}

QByteArray twelveMegapixels()
{
    QImage image(4000, 3000, QImage::Format_RGB32);
    image.fill(QColor(0xF3, 0xEC, 0xD8));
    QPainter painter(&image);
    for (int y = 0; y < 3000; y += 40)
        painter.fillRect(0, y, 4000, 8, QColor(0x55 + y % 90, 0x4A, 0x30));
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 88);
    return bytes;
}

using bench::spread;

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc > 1 && std::atoi(argv[1]) >= 2 * kPageSize)
        kCheques = std::atoi(argv[1]);
    const int photoRounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    QApplication app(argc, argv);
    QGuiApplication::setLayoutDirection(Qt::RightToLeft);
    registerAppFonts(QStringLiteral(ORVANE_SOURCE_DIR "/assets/fonts"));
    applyOrvaneTheme(app, buildOrvaneTheme());

    const ChequeListQuery dueSoon = ChequeListQuery::dueSoon(QDateTime::currentDateTime());
    ProviderContainer container({chequeListControllerProvider(ChequeListQuery()).overrideWith([] {
                                     return std::make_shared<FedChequeList>();
                                 }),
                                 chequeListControllerProvider(dueSoon).overrideWith(
                                     [] { return std::make_shared<FedChequeList>(); })});
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* page = new ChequeListPage(container, &window);
    layout->addWidget(page);
    window.resize(1280, 800);
    window.show();
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();

    ChequeListController& list =
        container.read(chequeListControllerProvider(ChequeListQuery()).notifier());
    auto* area = page->findChild<QAbstractScrollArea*>(ChequeListPage::kListKey);
    std::vector<Cheque> items;
    items.reserve(size_t(kCheques));
    std::vector<double> appends;
    std::vector<double> frames;
    for (int first = 1; first <= kCheques; first += kPageSize) {
        for (int i = first; i < first + kPageSize && i <= kCheques; ++i)
            items.push_back(benchCheque(i));
        ChequeListLoaded next{PagedItems<Cheque>(items), int(items.size()) < kCheques, false};
        QElapsedTimer timer;
        timer.start();
        list.setState(std::move(next));
        appends.push_back(double(timer.nsecsElapsed()) / 1e6);
        QCoreApplication::processEvents();
        area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
        area->grab();
        frames.push_back(double(timer.nsecsElapsed()) / 1e6);
    }

    const QByteArray photo = twelveMegapixels();
    QWidget viewerWindow;
    auto* viewerLayout = new QVBoxLayout(&viewerWindow);
    viewerLayout->setContentsMargins(0, 0, 0, 0);
    auto* viewer = new ChequePhotoViewer(&viewerWindow);
    viewerLayout->addWidget(viewer);
    viewerWindow.resize(1280, 800);
    viewerWindow.show();
    QCoreApplication::processEvents();
    std::vector<double> decodes;
    for (int round = 0; round < photoRounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        const DecodedChequePhoto decoded =
            decodeChequePhoto(photo, ChequePhotoViewer::decodeWidthFor(viewer->size()));
        if (decoded.failure) {
            std::fprintf(stderr, "photo refused: %s\n", qPrintable(*decoded.failure));
            return 1;
        }
        viewer->setImage(decoded.image);
        decodes.push_back(bench::frameAfter(timer, &viewerWindow));
    }
    std::printf("cheques=%d append_ms=%s frame_ms=%s photo_12mp_ms=%s\n", kCheques,
                qPrintable(spread(appends)), qPrintable(spread(frames)),
                qPrintable(spread(decodes)));
    return 0;
}
