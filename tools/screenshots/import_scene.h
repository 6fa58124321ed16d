#pragma once

// The spreadsheet import's screens at each step and the product insights page, for the demo
// supermarket on a stand-in server of its own.

#include "accessibility/accessibility_providers.h"
#include "auth/auth_controller.h"
#include "auth/auth_providers.h"
#include "catalog/catalog_providers.h"
#include "catalog/import_flow_controller.h"
#include "catalog/product_repository.h"
#include "dashboard/models/dashboard_period.h"
#include "features/catalog/import_file_picker.h"
#include "features/catalog/product_import_pages.h"
#include "features/catalog/product_insights_page.h"
#include "platform/testing/sync_await.h"
#include "platform/ui/detached.h"
#include "platform/ui/snack_bar_host.h"
#include "support/local_scope.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QVBoxLayout>

#include <functional>
#include <memory>
#include <vector>

namespace orvane::screenshots {

class ImportScene final : public QWidget
{
public:
    // The import steps stand in the order the flow passes through them, except ownExport, which
    // takes a shorter way to validation. The last two values show the same insights page for a
    // month and for today.
    enum class Screen {
        start,
        mapping,
        validation,
        ownExport,
        inProgress,
        result,
        insights,
        insightsToday
    };

    explicit ImportScene(Screen screen)
    {
        // The overrides make the pictures repeatable: motion is reduced, the import job is polled
        // every millisecond so that waits are short, and the save chooser answers with no location
        // instead of asking for one.
        m_container = std::make_unique<ProviderContainer>(testing::localScopeOverrides(
            m_standIn.baseUrl(),
            {reducedMotionProvider.overrideWithValue(true),
             productImportPollIntervalProvider.overrideWithValue(std::chrono::milliseconds(1)),
             catalogSaveLocationChooserProvider.overrideWithValue(CatalogSaveLocationChooser(
                 [](CatalogSaveRequest) -> QCoro::Task<std::optional<QString>> {
                     co_return std::nullopt;
                 }))}));
        AuthController& session = m_container->read(authControllerProvider.notifier());
        runDetached(session.login(QStringLiteral("09120000000"), QStringLiteral("orvane-demo")));
        // The tenants are read from the authenticated state below, so the login has to finish
        // first.
        wait([this] {
            return std::holds_alternative<AuthAuthenticated>(
                m_container->read(authControllerProvider));
        });
        const AuthState state = m_container->read(authControllerProvider);
        // Stays 0 if no tenant bears the name; the switch below is then asked for tenant 0.
        qint64 market = 0;
        if (const auto* signedIn = std::get_if<AuthAuthenticated>(&state))
            for (const Tenant& tenant : signedIn->tenants)
                if (tenant.name == QStringLiteral("سوپرمارکت برادران رضایی"))
                    market = tenant.id;
        runDetached(session.switchTenant(market));
        // The page and the import work on the active tenant, so nothing is built or uploaded
        // before the switch shows in the state.
        wait([&] { return activeTenantIdOf(m_container->read(authControllerProvider)) == market; });

        ProductImportController& import =
            m_container->read(productImportControllerProvider.notifier());
        // Twelve tea rows under a Persian header, with the last column left empty. Prices are
        // 180000 + n * 5000, so row 1 costs 185000 and row 12 costs 240000. Row 4 has a word in
        // place of its price, which gives validation a row to complain about. Both %1 marks of a
        // row take the same number, as in TEA-3.
        const auto sheet = [] {
            QString csv = QStringLiteral("کد کالا,نام کالا,واحد,قیمت فروش,توضیح\r\n");
            for (int n = 1; n <= 12; ++n)
                csv +=
                    QStringLiteral("TEA-%1,چای سیاه %1,بسته,%2,\r\n")
                        .arg(n)
                        .arg(n == 4 ? QStringLiteral("گران") : QString::number(180000 + n * 5000));
            return csv.toUtf8();
        };
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        QWidget* page = nullptr;
        switch (screen) {
        case Screen::start:
            page = new ProductImportPage(*m_container, &pickImportFile,
                                         m_container->read(catalogExportSaverProvider));
            break;
        case Screen::mapping:
            runDetached(import.pickFile(sheet(), QStringLiteral("tea.csv")));
            waitFor<ProductImportMappingReady>();
            page = new ProductImportMappingPage(*m_container);
            break;
        // These three share the way through upload, mapping and validation, and leave it at
        // different points: validation before the commit, inProgress once the job runs, result
        // after the job has ended.
        case Screen::validation:
        case Screen::inProgress:
        case Screen::result:
            runDetached(import.pickFile(sheet(), QStringLiteral("tea.csv")));
            waitFor<ProductImportMappingReady>();
            // Validation starts from a mapping that is ready, hence the wait before it; the commit
            // below likewise needs the finished validation.
            runDetached(import.validate());
            waitFor<ProductImportValidationReady>();
            if (screen == Screen::validation) {
                page = productImportValidationPage(*m_container);
                break;
            }
            runDetached(import.commit());
            // The job must be seen running before the clock moves. With the clock held it stays in
            // this state, which is what the inProgress picture shows.
            waitFor<ProductImportJobInProgress>();
            if (screen == Screen::result) {
                // The job runs on the server's clock; moving it on ends the job.
                m_standIn.advanceClock(standin::kImportJobEndsAfter);
                waitFor<ProductImportCompleted>();
            }
            page = productImportResultPage(*m_container);
            break;
        // The program's own export is fed straight back in. Here the next state awaited is
        // validation, with no mapping step and no call to validate() between.
        case Screen::ownExport: {
            const CatalogExportFile exported =
                testing::syncAwait(m_container->read(productRepositoryProvider)->exportProducts());
            runDetached(import.pickFile(exported.bytes, exported.fileName));
            waitFor<ProductImportValidationReady>();
            page = productImportValidationPage(*m_container);
            break;
        }
        case Screen::insights:
        case Screen::insightsToday:
            page = new ProductInsightsPage(*m_container, screen == Screen::insights
                                                             ? DashboardPeriod::month
                                                             : DashboardPeriod::today);
            break;
        }
        layout->addWidget(page);
        new SnackBarHost(this);
        // The insights page loads by itself after it is built, so the scene waits for its summary
        // widget to exist. The import pages need no such wait, as their state was reached before
        // they were built.
        if (screen == Screen::insights || screen == Screen::insightsToday)
            wait([page] {
                return page->findChild<QWidget*>(QStringLiteral("product-insights-summary")) !=
                       nullptr;
            });
    }

    ~ImportScene() override
    {
        // The order matters. The pages were built on the container, so they go first; left to
        // QWidget's own destructor they would outlive it, since members are destroyed before the
        // base class. The container goes next, while the server its providers talk to is still up.
        qDeleteAll(findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
        m_container.reset();
        m_standIn.server().stop();
    }

private:
    // Waits until the import controller's state holds the given alternative. The outcome is
    // dropped, so after a timeout the constructor simply carries on with the state it has.
    template<typename State> void waitFor()
    {
        wait([this] {
            return std::holds_alternative<State>(
                m_container->read(productImportControllerProvider));
        });
    }
    // Runs the event loop in slices of up to 20 ms until the condition holds, since replies and
    // coroutines only advance while events are processed. A condition that already holds returns
    // true at once, without processing events; past the limit the result is false.
    static bool wait(const std::function<bool()>& done, int limitMs = 6000)
    {
        QElapsedTimer timer;
        timer.start();
        while (!done()) {
            if (timer.elapsed() > limitMs)
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        return true;
    }

    // Declared before the container, because the container's overrides need its base URL and
    // because members are destroyed in reverse order.
    testing::RecordingStandIn m_standIn{testing::RecordingStandIn::Clock::held};
    std::unique_ptr<ProviderContainer> m_container;
};

struct ImportSceneEntry
{
    QString name;
    ImportScene::Screen screen;
};

// Each name goes with the screen handed to the constructor. The scene is complete once
// constructed, so these entries carry no prepare step.
inline std::vector<ImportSceneEntry> importScenes()
{
    using Screen = ImportScene::Screen;
    return {{QStringLiteral("import-start"), Screen::start},
            {QStringLiteral("import-mapping"), Screen::mapping},
            {QStringLiteral("import-validation"), Screen::validation},
            {QStringLiteral("import-own-export"), Screen::ownExport},
            {QStringLiteral("import-in-progress"), Screen::inProgress},
            {QStringLiteral("import-result"), Screen::result},
            {QStringLiteral("product-insights"), Screen::insights},
            {QStringLiteral("product-insights-today"), Screen::insightsToday}};
}

} // namespace orvane::screenshots
