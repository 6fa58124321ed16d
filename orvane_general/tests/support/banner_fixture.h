#pragma once

// A window with a snack-bar host over a root scope whose clients talk to a local test server,
// with a fake clock, in-memory storage, a recording link opener and a router of stub pages.

#include "accessibility/accessibility_providers.h"
#include "api/api_providers.h"
#include "foundation/foundation_providers.h"
#include "links/links_providers.h"
#include "platform/router/router.h"
#include "platform/storage/preferences_store.h"
#include "platform/storage/secure_storage.h"
#include "platform/testing/kept_clock.h"
#include "platform/testing/sync_await.h"
#include "platform/testing/test_http_server.h"
#include "platform/time/clock.h"
#include "platform/ui/snack_bar_host.h"
#include "router/router_provider.h"

#include <QDialog>
#include <QLabel>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace orvane::banners_test {

using testing::driveUntil;
using testing::processEvents;

// Every location the shell's menus lead to, each a page with its location as its name.
inline RouterConfig stubRoutes()
{
    RouterConfig config;
    config.initialLocation = QStringLiteral("/home");
    for (const char* location :
         {"/home", "/notifications", "/my-accounts", "/account", "/team", "/settings/invoicing",
          "/settings/pos-terminal", "/settings/app-versions"}) {
        config.routes.push_back(Route::page(QString::fromLatin1(location), [](const RouteState& s) {
            auto* page = new QLabel(s.location);
            page->setObjectName(s.location);
            return page;
        }));
    }
    return config;
}

class BannerFixture : public ::testing::Test
{
protected:
    BannerFixture()
    {
        window.setLayoutDirection(Qt::RightToLeft);
        window.resize(900, 600);
        new QVBoxLayout(&window);
        window.layout()->setContentsMargins(0, 0, 0, 0);
    }

    // The container with the fixture's overrides, then `extra` (later ones win).
    void makeContainer(std::vector<Override> extra = {})
    {
        std::vector<Override> overrides{
            hubBaseUrlProvider.overrideWithValue(server.baseUrl()),
            generalApiBaseUrlProvider.overrideWithValue(server.baseUrl()),
            oauthClientIdProvider.overrideWithValue(QStringLiteral("orvane-tests")),
            appSlugProvider.overrideWithValue(QStringLiteral("general")),
            clockProvider.overrideWithValue(&clock),
            sharedPreferencesProvider.overrideWithValue(
                std::shared_ptr<PreferencesStore>(preferences)),
            secureStorageProvider.overrideWithValue(std::shared_ptr<SecureStorage>(secure)),
            reducedMotionProvider.overrideWithValue(true),
            linkOpenerProvider.overrideWithValue(LinkOpener([this](const QString& link, bool same) {
                opened.emplace_back(link, same);
                return openerAnswers;
            })),
            routerProvider.overrideWith([](Ref&) {
                auto router = std::make_shared<Router>(stubRoutes());
                router->start();
                return router;
            }),
        };
        for (Override& override : extra)
            overrides.push_back(std::move(override));
        container = std::make_unique<ProviderContainer>(std::move(overrides));
    }

    // Puts `widget` in the window and shows it.
    void place(QWidget* widget)
    {
        window.layout()->addWidget(widget);
        window.show();
        processEvents();
    }

    Router& router() { return *container->read(routerProvider); }

    // Runs queued work, widgets deleted later included.
    static void settle()
    {
        processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The widget of that name in the open modal, if any.
    template<typename W> W* inModal(const QString& name) const
    {
        for (QDialog* overlay : window.findChildren<QDialog*>(QStringLiteral("modal-barrier")))
            if (overlay->isVisible())
                if (W* found = overlay->findChild<W*>(name))
                    return found;
        return nullptr;
    }
    QDialog* openModal() const
    {
        for (QDialog* overlay : window.findChildren<QDialog*>(QStringLiteral("modal-barrier")))
            if (overlay->isVisible())
                return overlay;
        return nullptr;
    }

    QString snackText() const
    {
        QWidget* bar = host.current();
        if (!bar)
            return {};
        QStringList texts;
        for (QLabel* label : bar->findChildren<QLabel*>())
            texts << label->text();
        return texts.join(u'|');
    }

    testing::TestHttpServer server;
    FakeClock& clock = testing::keptFakeClock();
    std::shared_ptr<MemoryPreferencesStore> preferences =
        std::make_shared<MemoryPreferencesStore>();
    std::shared_ptr<MemorySecureStorage> secure = std::make_shared<MemorySecureStorage>();
    std::vector<std::pair<QString, bool>> opened;
    bool openerAnswers = true;
    std::unique_ptr<ProviderContainer> container;
    // Declared after the container: the widgets that subscribe to it go first.
    QWidget window;
    SnackBarHost host{&window, clock};
};

} // namespace orvane::banners_test
