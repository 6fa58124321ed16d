#pragma once

#include "api/hub_api_client.h"
#include "preferences/models/user_preferences.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace orvane {

// The changes of one preferences update; only the given ones are sent.
struct PreferencesUpdate
{
    std::optional<AppView> appView;
    std::optional<bool> overdueDigest;
    std::optional<bool> welcomeCompleted;

    // {"app_view", "welcome_completed", "overdue_digest"} in this order, the given ones only.
    Json toJson() const;
};

// The user's preferences in the active business, on the general API. Every failure is an
// OnboardingException carrying the message to show. A request in flight dies with the client
// (as cancelled): nothing here keeps the client alive.
class UserPreferencesRepository
{
public:
    explicit UserPreferencesRepository(std::shared_ptr<HubApiClient> client);

    // GET "/api/me/preferences".
    QCoro::Task<UserPreferences> getPreferences() const;
    // PATCH "/api/me/preferences"; the answer is the new state of the preferences.
    QCoro::Task<UserPreferences> updatePreferences(PreferencesUpdate changes) const;

private:
    std::shared_ptr<HubApiClient> m_client;
};

} // namespace orvane
