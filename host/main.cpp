// The host program: creates the main window, loads the application image from the data folder
// beside it, hands it the window and runs the event loop until the window closes.
#include <QApplication>
#include <QFontDatabase>
#include <QLibrary>
#include <QMainWindow>

#include <cstdio>
#include <thread>

namespace {

using AppEntry = int (*)(int argc, char** argv, QWidget* window);

int fail(const QString& message)
{
    std::fprintf(stderr, "orvane_general: %s\n", qPrintable(message));
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("orvane_general"));

    // The first text the application lays out fills the font database, the system's fonts read
    // through fontconfig: filled now, on a thread of its own, it is ready while the image loads.
    std::jthread fonts([] { QFontDatabase::families(); });
    // Declared before the window: the image's code runs until the window is gone, and it is
    // never unloaded.
    QLibrary image(QCoreApplication::applicationDirPath() + QStringLiteral("/data/app"));
    if (!image.load())
        return fail(QStringLiteral("cannot load the application image: ") + image.errorString());
    const auto entry = reinterpret_cast<AppEntry>(image.resolve("orvane_app_run"));
    if (!entry)
        return fail(QStringLiteral("the application image has no entry: ") + image.errorString());
    fonts.join();

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("orvane_general"));
    window.move(10, 10);
    window.resize(1280, 720);
    window.winId(); // creates the native window
    if (!window.windowHandle())
        return fail(QStringLiteral("cannot create the main window"));

    if (entry(argc - 1, argv + 1, &window) != 0)
        return 1;
    window.show();
    return QApplication::exec();
}
