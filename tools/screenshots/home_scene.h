#pragma once

// The home page of the demo supermarket inside the shell, on a stand-in server of its own,
// signed in as the demo user, with three announcements the device has not seen yet; and the
// what's-new page they open.

#include "announcements/announcements_controller.h"
#include "announcements/announcements_providers.h"
#include "auth/auth_controller.h"
#include "auth/auth_providers.h"
#include "dashboard/dashboard_controllers.h"
#include "dashboard/dashboard_providers.h"
#include "features/announcements/whats_new_page.h"
#include "features/home/home_page.h"
#include "formatting/formatting_providers.h"
#include "nav/routes.h"
#include "platform/storage/preferences_store.h"
#include "platform/ui/detached.h"
#include "platform/ui/snack_bar_host.h"
#include "support/local_scope.h"
#include "version/version_providers.h"
#include "widgets/app_shell.h"
#include "widgets/home_card_parts.h"
#include "widgets/money_formatter_scope.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QVBoxLayout>

#include <functional>
#include <memory>

namespace orvane::screenshots {

class HomeScene final : public QWidget
{
public:
    enum class Screen { home, whatsNew };

    explicit HomeScene(Screen screen)
    {
        m_container =
            std::make_unique<ProviderContainer>(testing::localScopeOverrides(m_standIn.baseUrl()));
        PreferencesStore& preferences = *m_container->read(sharedPreferencesProvider);
        // Last seen a month ago: the seeded announcements are all new on this device.
        runDetached(preferences.setText(
            AnnouncementsController::kLastSeenKey,
            QDateTime::currentDateTimeUtc().addDays(-30).toString(Qt::ISODateWithMs)));
        AuthController& session = m_container->read(authControllerProvider.notifier());
        runDetached(session.login(QString::fromUtf8(standin::kDemoMobile),
                                  QString::fromUtf8(standin::kDemoPassword)));
        wait([this] {
            return std::holds_alternative<AuthAuthenticated>(
                m_container->read(authControllerProvider));
        });
        const AuthState state = m_container->read(authControllerProvider);
        if (const auto* signedIn = std::get_if<AuthAuthenticated>(&state))
            for (const Tenant& tenant : signedIn->tenants)
                if (tenant.name == QString::fromUtf8(standin::kDemoMarket))
                    runDetached(session.switchTenant(tenant.id));
        wait([this] {
            return activeTenantName(m_container->read(authControllerProvider)).has_value();
        });
        runDetached(m_container->read(announcementsControllerProvider.notifier()).refresh());
        wait([this] { return m_container->read(announcementsControllerProvider).loaded; });

        // As the program's root: amounts in the business's own unit.
        auto* money = new MoneyFormatterScope(this);
        money->setFormatter(m_container->read(moneyFormatterProvider));
        m_money = m_container->listen(
            moneyFormatterProvider,
            [money](const auto&, const MoneyFormatter& next) { money->setFormatter(next); });

        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        QWidget* page = screen == Screen::whatsNew
                            ? static_cast<QWidget*>(new WhatsNewPage(*m_container))
                            : new HomePage(*m_container);
        const QString location = screen == Screen::whatsNew ? routes::kWhatsNew : routes::kHome;
        layout->addWidget(new AppShell(*m_container, location, page, std::nullopt), 1);
        new SnackBarHost(this);
    }

    ~HomeScene() override
    {
        qDeleteAll(findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
        m_money = {};
        m_container.reset();
        m_standIn.server().stop();
    }

    static HomeScene& of(QWidget* page) { return *static_cast<HomeScene*>(page); }

    // Every card has its figures (the lists that show nothing until they answer included).
    void loaded()
    {
        wait([this] {
            return findChildren<HomeCardSkeleton*>().isEmpty() &&
                   !m_container->read(lowStockProvider).isLoading() &&
                   !m_container->read(atRiskCustomersProvider).isLoading() &&
                   !std::holds_alternative<DashboardTrendsLoading>(
                       m_container->read(dashboardTrendsControllerProvider));
        });
        // Charts draw their first frame after the data arrived.
        wait([] { return false; }, 300);
    }

    // Until the what's-new page has its cards.
    void whatsNewLoaded()
    {
        wait([this] {
            auto* page = findChild<WhatsNewPage*>();
            return page && !page->isLoading();
        });
        wait([] { return false; }, 200);
    }

    static bool wait(const std::function<bool()>& done, int limitMs = 4000)
    {
        QElapsedTimer timer;
        timer.start();
        while (!done() && timer.elapsed() < limitMs)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return done();
    }

private:
    testing::RecordingStandIn m_standIn;
    std::unique_ptr<ProviderContainer> m_container;
    Subscription m_money;
};

} // namespace orvane::screenshots
