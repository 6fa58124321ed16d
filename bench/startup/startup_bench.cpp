// One start of the program, measured: the milliseconds from process start to the first paint of
// the sign-in page, and the resident memory right after it. Prints "first_paint_ms=<n> rss_kb=<n>"
// and exits. With --bare it measures a plain window with a Persian label instead, the toolkit's own
// cost to compare with. With --home it expects a stored session and a server with the demo
// figures, and measures up to the first paint of the home page with every card loaded.
// ORVANE_BENCH_GRAB=<file.png> saves the window right after that first paint, to compare looks.
// ORVANE_BENCH_MAPS=<file> writes the process's mappings then (/proc/self/smaps) and, for each
// mapping of the application image, which of its pages are present ("page <start> <1/0 each>"),
// for bench/startup/image_pages to break down by section.
//
// The steps up to the event loop are those of host/main.cpp, so the figure is the program's.

#include "bench_timing.h"

#include <QApplication>
#include <QFile>
#include <QFontDatabase>
#include <QLabel>
#include <QLibrary>
#include <QMainWindow>
#include <QPointer>
#include <QTimer>

#include <cstdio>
#include <ctime>
#include <thread>
#include <unistd.h>

namespace {

using AppEntry = int (*)(int argc, char** argv, QWidget* window);

// Nanoseconds on the wall clock.
qint64 nowNs()
{
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return qint64(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

// The driver passes its clock reading just before it started us; without it, the kernel's start
// time of this process (10 ms resolution).
qint64 processStartNs()
{
    if (const QByteArray given = qgetenv("ORVANE_BENCH_T0_NS"); !given.isEmpty())
        return given.toLongLong();
    QFile stat(QStringLiteral("/proc/self/stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return nowNs();
    const QByteArray text = stat.readAll();
    // Field 22 (start time in clock ticks since boot) counts from after the command name's ")".
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    const qint64 ticks = fields.value(19).toLongLong();
    timespec boot{};
    clock_gettime(CLOCK_BOOTTIME, &boot);
    const qint64 sinceBootNs = qint64(boot.tv_sec) * 1'000'000'000 + boot.tv_nsec;
    const qint64 startSinceBootNs = ticks * (1'000'000'000 / sysconf(_SC_CLK_TCK));
    return nowNs() - (sinceBootNs - startSinceBootNs);
}

using orvane::bench::residentKb;

// See ORVANE_BENCH_MAPS above.
void writeMaps(const QString& path)
{
    QFile smapsFile(QStringLiteral("/proc/self/smaps"));
    QFile pagemap(QStringLiteral("/proc/self/pagemap"));
    QFile out(path);
    if (!smapsFile.open(QIODevice::ReadOnly) || !pagemap.open(QIODevice::ReadOnly) ||
        !out.open(QIODevice::WriteOnly))
        return;
    const QByteArray smaps = smapsFile.readAll();
    out.write(smaps);
    const qint64 pageSize = sysconf(_SC_PAGESIZE);
    for (const QByteArray& line : smaps.split('\n')) {
        if (!line.endsWith("/data/libapp.so"))
            continue;
        const QList<QByteArray> range = line.left(line.indexOf(' ')).split('-');
        const quint64 start = range.value(0).toULongLong(nullptr, 16);
        const quint64 end = range.value(1).toULongLong(nullptr, 16);
        QByteArray bits;
        for (quint64 page = start; page < end; page += quint64(pageSize)) {
            quint64 entry = 0;
            pagemap.seek(qint64(page / quint64(pageSize) * sizeof entry));
            pagemap.read(reinterpret_cast<char*>(&entry), sizeof entry);
            bits += (entry >> 63) ? '1' : '0';
        }
        out.write("page " + range.value(0) + ' ' + bits + '\n');
    }
}

// Notes the first paint of a widget of the given class (or of anything inside one).
class FirstPaintProbe : public QObject
{
public:
    FirstPaintProbe(QByteArray className, qint64 startNs)
        : m_className(std::move(className)), m_startNs(startNs)
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (m_done || event->type() != QEvent::Paint || !watched->isWidgetType())
            return false;
        for (QObject* o = watched; o; o = o->parent()) {
            if (m_className == o->metaObject()->className()) {
                m_done = true;
                m_painted = static_cast<QWidget*>(watched);
                // After this paint has been drawn and flushed.
                QTimer::singleShot(0, qApp, [this] {
                    const double ms = double(nowNs() - m_startNs) / 1e6;
                    std::printf("first_paint_ms=%.1f rss_kb=%lld\n", ms, residentKb());
                    std::fflush(stdout);
                    if (const QString maps = qEnvironmentVariable("ORVANE_BENCH_MAPS");
                        !maps.isEmpty())
                        writeMaps(maps);
                    // After the figures, so that taking the picture costs them nothing.
                    if (const QString path = qEnvironmentVariable("ORVANE_BENCH_GRAB");
                        !path.isEmpty() && m_painted)
                        m_painted->window()->grab().save(path);
                    // ORVANE_BENCH_SETTLE_MS: the resident memory again that long after the
                    // paint, once what the start sent after it has answered.
                    bool settleGiven = false;
                    const int settleMs =
                        qEnvironmentVariableIntValue("ORVANE_BENCH_SETTLE_MS", &settleGiven);
                    if (!settleGiven) {
                        QCoreApplication::exit(0);
                        return;
                    }
                    QTimer::singleShot(settleMs, qApp, [] {
                        std::printf("settled_rss_kb=%lld\n", residentKb());
                        std::fflush(stdout);
                        QCoreApplication::exit(0);
                    });
                });
                break;
            }
        }
        return false;
    }

private:
    QByteArray m_className;
    qint64 m_startNs;
    bool m_done = false;
    QPointer<QWidget> m_painted;
};

// Notes the first paint, inside the home page, after which every card shows its figures: each
// card's key is on a visible widget and no loading card is left.
class HomeReadyProbe : public QObject
{
public:
    explicit HomeReadyProbe(qint64 startNs) : m_startNs(startNs) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (m_done || event->type() != QEvent::Paint || !watched->isWidgetType())
            return false;
        QWidget* home = nullptr;
        for (QObject* o = watched; o; o = o->parent())
            if (qstrcmp(o->metaObject()->className(), "orvane::HomePage") == 0)
                home = static_cast<QWidget*>(o);
        if (home && m_phases)
            notePhases(home);
        if (!home || !ready(home))
            return false;
        m_done = true;
        QTimer::singleShot(0, qApp, [this] {
            const double ms = double(nowNs() - m_startNs) / 1e6;
            std::printf("first_paint_ms=%.1f rss_kb=%lld\n", ms, residentKb());
            std::fflush(stdout);
            QCoreApplication::exit(0);
        });
        return false;
    }

private:
    // With ORVANE_BENCH_PHASES: when the page and each card were first painted.
    void notePhases(QWidget* home)
    {
        const auto note = [&](const QString& what) {
            if (!m_noted.contains(what)) {
                m_noted << what;
                std::fprintf(stderr, "%-36s %7.1f ms\n", qPrintable(what),
                             double(nowNs() - m_startNs) / 1e6);
            }
        };
        note(QStringLiteral("home page"));
        for (QWidget* widget : home->findChildren<QWidget*>())
            if (widget->objectName().startsWith(QLatin1String("home-")) && widget->isVisible())
                note(widget->objectName());
    }

    static bool ready(QWidget* home)
    {
        static const char* const kCards[] = {"home-treasury-balance-summary-card",
                                             "home-cheques-due-soon-banner",
                                             "home-sales-trend-card",
                                             "home-sales-vs-purchases-card",
                                             "home-receivables-payables-card",
                                             "home-low-stock-card",
                                             "home-at-risk-card",
                                             "home-recent-invoices-card"};
        for (const char* key : kCards) {
            bool shown = false;
            for (QWidget* card : home->findChildren<QWidget*>(QString::fromLatin1(key)))
                shown = shown || card->isVisible();
            if (!shown)
                return false;
        }
        for (QWidget* skeleton : home->findChildren<QWidget*>(QStringLiteral("home-card-skeleton")))
            if (skeleton->isVisible())
                return false;
        return true;
    }

    qint64 m_startNs;
    bool m_done = false;
    bool m_phases = qEnvironmentVariableIsSet("ORVANE_BENCH_PHASES");
    QStringList m_noted;
};

} // namespace

int main(int argc, char** argv)
{
    const qint64 startNs = processStartNs();
    const bool bare = argc > 1 && qstrcmp(argv[1], "--bare") == 0;
    const bool home = argc > 1 && qstrcmp(argv[1], "--home") == 0;

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("orvane_general"));
    // Nothing may keep it waiting: a start that never paints fails after 20 s, or after
    // ORVANE_BENCH_LIMIT_MS (a run under valgrind is far slower).
    bool limitGiven = false;
    const int limitMs = qEnvironmentVariableIntValue("ORVANE_BENCH_LIMIT_MS", &limitGiven);
    QTimer::singleShot(limitGiven ? limitMs : 20'000, &app, [] {
        std::fprintf(stderr, "startup_bench: no first paint within the limit\n");
        QCoreApplication::exit(2);
    });

    if (bare) {
        FirstPaintProbe probe("QLabel", startNs);
        app.installEventFilter(&probe);
        QLabel label(QStringLiteral("ورود به اوروان"));
        label.resize(1280, 720);
        label.setLayoutDirection(Qt::RightToLeft);
        label.show();
        return QApplication::exec();
    }

    // ORVANE_BENCH_PHASES=1 prints when each step ended and the resident memory then, to see where
    // the time and the memory go.
    const bool phases = qEnvironmentVariableIsSet("ORVANE_BENCH_PHASES");
    const auto phase = [&](const char* name) {
        if (phases)
            std::fprintf(stderr, "%-16s %7.1f ms %7lld kB\n", name, double(nowNs() - startNs) / 1e6,
                         residentKb());
    };
    phase("application");
    // As the host does: the font database fills on a thread of its own while the image loads.
    std::jthread fonts([] { QFontDatabase::families(); });
    QLibrary image(QCoreApplication::applicationDirPath() + QStringLiteral("/data/app"));
    if (!image.load()) {
        std::fprintf(stderr, "startup_bench: %s\n", qPrintable(image.errorString()));
        return 1;
    }
    const auto entry = reinterpret_cast<AppEntry>(image.resolve("orvane_app_run"));
    if (!entry)
        return 1;
    fonts.join();
    phase("image loaded");
    FirstPaintProbe probe("orvane::LoginPage", startNs);
    HomeReadyProbe homeProbe(startNs);
    app.installEventFilter(home ? static_cast<QObject*>(&homeProbe) : &probe);

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("orvane_general"));
    window.move(10, 10);
    window.resize(1280, 720);
    window.winId();
    phase("window");
    // The image reads no arguments; the benchmark's own flag is not handed on.
    const int skip = home ? 2 : 1;
    if (!window.windowHandle() || entry(argc - skip, argv + skip, &window) != 0)
        return 1;
    phase("entry returned");
    window.show();
    phase("shown");
    return QApplication::exec();
}
