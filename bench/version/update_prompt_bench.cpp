// The update check on the in-process stand-in hub, from the program's own pieces: one check from
// its call to its new state (the request, the answer's reading and the dismissal test), the
// update dialog from a newly offered release to its first paint, and the forced-update page with
// a long changelog from its making to its first paint. Prints, in milliseconds as median/95th
// percentile/worst: "check_ms=… dialog_ms=… force_page_ms=…"; the exit status is 1 when a median
// misses its target (check 100 ms, dialog and page 100 ms). Usage: [runs (default 30)].

#include "app/app_fonts.h"
#include "bench_timing.h"
#include "features/version/force_update_page.h"
#include "features/version/update_prompt_host.h"
#include "platform/ui/detached.h"
#include "support/local_scope.h"
#include "version/version_check_controller.h"
#include "version/version_providers.h"
#include "widgets/theme_application.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QVBoxLayout>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

using namespace orvane;
using bench::settle;
using bench::spread;

QWidget* shownDialog()
{
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible())
            for (QWidget* dialog : top->findChildren<QWidget*>(UpdatePromptHost::kUpdateDialogKey))
                if (dialog->isVisible())
                    return dialog;
    return nullptr;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

QString longChangelog()
{
    QString text;
    for (int i = 1; i <= 200; ++i)
        text +=
            QStringLiteral(
                "- بند %1: **جمع فاکتورهای تخفیف‌دار** درست شد، [راهنما](https://orvane.ir/help/%1)\n")
                .arg(i);
    return text;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const int runs = argc > 1 && std::atoi(argv[1]) > 0 ? std::atoi(argv[1]) : 30;
    QApplication app(argc, argv);
    QGuiApplication::setLayoutDirection(Qt::RightToLeft);
    registerAppFonts(QStringLiteral(ORVANE_SOURCE_DIR "/assets/fonts"));
    applyOrvaneTheme(app, buildOrvaneTheme());

    testing::RecordingStandIn standIn;
    ProviderContainer container(testing::localScopeOverrides(standIn.baseUrl()));
    VersionCheckController& controller = container.read(versionCheckControllerProvider.notifier());

    // One check each run, the answer switching so that every check changes the state.
    std::vector<double> checks;
    for (int i = 0; i < runs; ++i) {
        const bool offer = i % 2 == 0;
        standIn.server().setVersionCheckAnswer(offer ? "optional" : "ok");
        QElapsedTimer timer;
        timer.start();
        runDetached(controller.check());
        if (!settle([&] {
                return std::holds_alternative<VersionCheckUpdateAvailable>(controller.state()) ==
                       offer;
            }))
            return 1;
        checks.push_back(double(timer.nsecsElapsed()) / 1e6);
    }

    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* host = new UpdatePromptHost(container, new QLabel(QStringLiteral("page")));
    layout->addWidget(host);
    window.resize(1280, 800);
    window.show();
    settle([] { return false; }, 200);

    // Each run offers a newer build, which the host has not offered yet.
    std::vector<double> dialogs;
    for (int i = 0; i < runs; ++i) {
        VersionCheckUpdateAvailable update;
        update.version = QStringLiteral("9.0.0");
        update.buildNumber = 1000 + i;
        update.changelog = longChangelog();
        QElapsedTimer timer;
        timer.start();
        controller.setState(update);
        if (!settle([] { return shownDialog() != nullptr; }))
            return 1;
        dialogs.push_back(bench::frameAfter(timer, &window));
        QWidget* dialog = shownDialog();
        auto* barrier = dialog->window();
        if (auto* modal = qobject_cast<QDialog*>(barrier))
            modal->reject();
        settle([] { return shownDialog() == nullptr; });
        settle([&] { return !host->isDialogOpen(); });
    }

    window.hide();
    controller.setState(VersionCheckUpdateRequired{longChangelog(), false});
    std::vector<double> pages;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        auto* page = new ForceUpdatePage(container);
        page->resize(1280, 800);
        page->show();
        pages.push_back(bench::frameAfter(timer, page));
        delete page;
        QCoreApplication::processEvents();
    }

    std::printf("check_ms=%s dialog_ms=%s force_page_ms=%s\n", qPrintable(spread(checks)),
                qPrintable(spread(dialogs)), qPrintable(spread(pages)));
    const bool met = median(checks) < 100 && median(dialogs) < 100 && median(pages) < 100;
    return met ? 0 : 1;
}
