#pragma once

// A session for widget tests: signed in to one business, with the permissions the test grants
// loaded from the start.

#include "auth/auth_controller.h"
#include "preferences/models/user_preferences.h"
#include "preferences/user_preferences_controller.h"

#include <QSet>
#include <QString>

namespace orvane::testing {

// Preferences loaded with `permissions` granted, in `view`.
inline UserPreferencesState loadedWith(QSet<QString> permissions, AppView view = AppView::business)
{
    UserPreferences preferences;
    preferences.permissions = std::move(permissions);
    preferences.appView = view;
    return UserPreferencesLoaded{preferences};
}

class GrantedPreferences : public UserPreferencesController
{
public:
    explicit GrantedPreferences(QSet<QString> permissions) : m_permissions(std::move(permissions))
    {
    }
    UserPreferencesState build(Ref&) override
    {
        UserPreferences preferences;
        preferences.permissions = m_permissions;
        return UserPreferencesLoaded{preferences};
    }

private:
    QSet<QString> m_permissions;
};

// Business 1, owned by the user, under `name`.
class WorkingInOneBusiness : public AuthController
{
public:
    explicit WorkingInOneBusiness(QString name = QStringLiteral("فروشگاه"))
        : m_name(std::move(name))
    {
    }
    AuthState build(Ref&) override
    {
        return AuthAuthenticated{{Tenant{1, m_name, TenantStatus::active, TenantRole::owner}}, 1};
    }

private:
    QString m_name;
};

} // namespace orvane::testing
