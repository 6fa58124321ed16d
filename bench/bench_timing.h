#pragma once

// The timing harness the benchmarks share: how a series of times is printed, how one frame is
// timed, and how a benchmark waits for the program to get somewhere.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QRect>
#include <QString>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <vector>

namespace orvane::bench {

// "<median>/<95th percentile>/<worst>" in milliseconds, two decimals; "-" for no times.
inline QString spread(std::vector<double> values)
{
    if (values.empty())
        return QStringLiteral("-");
    std::sort(values.begin(), values.end());
    const auto at = [&](double q) { return values[size_t(q * double(values.size() - 1))]; };
    return QStringLiteral("%1/%2/%3")
        .arg(at(0.5), 0, 'f', 2)
        .arg(at(0.95), 0, 'f', 2)
        .arg(values.back(), 0, 'f', 2);
}

// The milliseconds since `timer` started once the next frame of `page` is done: the events
// waiting are handled, then what changed is laid out and painted.
inline double frameAfter(QElapsedTimer& timer, QWidget* page)
{
    QCoreApplication::processEvents();
    page->grab(QRect(0, 0, 1, 1));
    return double(timer.nsecsElapsed()) / 1e6;
}

// The process's resident memory in KiB, -1 when it cannot be read.
inline qint64 residentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// Runs the event loop until `done` or `limitMs` have passed; whether it is done.
inline bool settle(const std::function<bool()>& done, int limitMs = 30000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < limitMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

// The median and the worst of a series of times.
struct Figures
{
    double median = 0;
    double worst = 0;
};

inline Figures figuresOf(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return {times[times.size() / 2], times.back()};
}

// The milliseconds to make a page with `make` and paint its first frame in a 1280x900 window,
// `runs` times. A first page made before them stays (hidden), so what it reads is read already.
inline std::vector<double> pageFrames(const std::function<QWidget*(QWidget* window)>& make,
                                      int runs)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    window.resize(1280, 900);
    window.show();
    QWidget* held = make(&window);
    layout->addWidget(held);
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    held->hide();

    std::vector<double> pages;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        QWidget* page = make(&window);
        layout->addWidget(page);
        page->show();
        layout->activate();
        page->grab(QRect(0, 0, 1, 1));
        window.grab();
        pages.push_back(double(timer.nsecsElapsed()) / 1e6);
        delete page;
        QCoreApplication::processEvents();
    }
    return pages;
}

} // namespace orvane::bench
