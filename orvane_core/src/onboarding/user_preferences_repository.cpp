/*
 * Reads and changes the user's preferences over HTTP at a single path. Both requests turn an
 * HttpFailure into an OnboardingException and pass a successful answer through preferencesOf,
 * which checks its shape before returning a value.
 */
#include "onboarding/user_preferences_repository.h"

#include "onboarding/onboarding_errors.h"

namespace orvane {

namespace {

const QString kPreferencesPath = QStringLiteral("/api/me/preferences");

UserPreferences preferencesOf(const HttpResponse& response)
{
    const Json& data = dataObjectOf(response.data);
    // fromJson throws JSON type errors for fields of the wrong type; they are replaced here so
    // that callers see the same OnboardingException as for a missing data object.
    try {
        return UserPreferences::fromJson(data);
    } catch (const Json::exception&) {
        throw invalidResponse();
    }
}

} // namespace

Json PreferencesUpdate::toJson() const
{
    // Starting from an object makes an update without changes {} and not null. The tests below ask
    // whether an optional is set, so an explicit false is written too.
    Json body = Json::object();
    if (appView)
        body["app_view"] = toWire(*appView).toStdString();
    if (welcomeCompleted)
        body["welcome_completed"] = *welcomeCompleted;
    if (overdueDigest)
        body["overdue_digest"] = *overdueDigest;
    return body;
}

UserPreferencesRepository::UserPreferencesRepository(std::shared_ptr<HubApiClient> client)
    : m_client(std::move(client))
{
}

QCoro::Task<UserPreferences> UserPreferencesRepository::getPreferences() const
{
    HttpResponse response;
    try {
        response = co_await m_client->http().get(kPreferencesPath);
    } catch (const HttpFailure& failure) {
        throw onboardingFailure(failure);
    }
    co_return preferencesOf(response);
}

QCoro::Task<UserPreferences>
UserPreferencesRepository::updatePreferences(PreferencesUpdate changes) const
{
    HttpResponse response;
    try {
        // The answer is read like that of getPreferences, so it must carry a data object as well.
        response = co_await m_client->http().patch(kPreferencesPath, changes.toJson());
    } catch (const HttpFailure& failure) {
        throw onboardingFailure(failure);
    }
    co_return preferencesOf(response);
}

} // namespace orvane
