/*
 * Sends a newly picked app view through the preferences controller and tells the user how it went.
 */
#include "onboarding/switch_app_view.h"

#include "preferences/onboarding_exception.h"
#include "preferences/preferences_providers.h"
#include "preferences/user_preferences_controller.h"
#include "preferences/user_preferences_repository.h"

#include <optional>

namespace orvane {

QString appViewSwitchedText(AppView view)
{
    return appViewLabel(view) + QStringLiteral(" فعال شد. هر وقت خواستید از همین منو "
                                               "برمی‌گردید.");
}

QCoro::Task<> switchAppView(ProviderContainer& container, AppView view, ShowMessage showMessage)
{
    auto& controller = container.read(userPreferencesControllerProvider.notifier());
    PreferencesUpdate changes;
    changes.appView = view;
    // Holds the error text past the handler, so that one call below serves both outcomes: empty
    // means the switch succeeded.
    std::optional<QString> failure;
    try {
        // An error of another type leaves the coroutine from here, and showMessage is then not
        // called.
        co_await controller.update(std::move(changes));
    } catch (const OnboardingException& error) {
        failure = error.message();
    }
    showMessage(failure ? *failure : appViewSwitchedText(view));
}

} // namespace orvane
