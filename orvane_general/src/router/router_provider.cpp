#include "router/router_provider.h"

#include "auth/auth_controller.h"
#include "auth/auth_providers.h"
#include "nav/routes.h"
#include "platform/router/router.h"
#include "preferences/preferences_providers.h"
#include "preferences/user_preferences_controller.h"
#include "router/app_router.h"
#include "version/version_check_controller.h"
#include "version/version_providers.h"

#include <QObject>

#include <vector>

namespace orvane {
namespace {

// A signed-in session that is over, however it ended (signed out, rejected).
bool sessionEnded(const std::optional<AuthState>& before, const AuthState& now)
{
    return before && std::holds_alternative<AuthAuthenticated>(*before) &&
           !std::holds_alternative<AuthAuthenticated>(now);
}

// Holds the router's subscriptions to the states its redirect chain reads; a child of the
// router, so they end with it.
class RouterRefreshListenable final : public QObject
{
public:
    explicit RouterRefreshListenable(Router& router, Ref& ref) : QObject(&router)
    {
        Router* target = &router;
        const auto refresh = [target](const auto&, const auto&) { target->refresh(); };
        // The locations of a session go with it: the next sign-in, perhaps by someone else,
        // starts from the signed-in user's own start, never from where the last one was.
        m_subscriptions.push_back(
            ref.listen(authControllerProvider,
                       [target](const std::optional<AuthState>& before, const AuthState& now) {
                           if (sessionEnded(before, now))
                               target->go(routes::kLogin);
                           else
                               target->refresh();
                       }));
        m_subscriptions.push_back(ref.listen(versionCheckControllerProvider, refresh));
        m_subscriptions.push_back(ref.listen(userPreferencesControllerProvider, refresh));
    }

private:
    std::vector<Subscription> m_subscriptions;
};

} // namespace

std::shared_ptr<Router> makeAppRouter(Ref& ref)
{
    auto router = std::make_shared<Router>(appRouterConfig(ref.container()));
    new RouterRefreshListenable(*router, ref);
    // After the entry holds the router, so a first page that reads it finds it.
    ref.afterBuild([weak = std::weak_ptr<Router>(router)] {
        if (const auto router = weak.lock())
            router->start();
    });
    return router;
}

const Provider<std::shared_ptr<Router>> routerProvider{[](Ref& ref) { return makeAppRouter(ref); }};

} // namespace orvane
