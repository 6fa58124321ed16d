/*
 * Reads and patches the preferences at one path and puts both answers through the same parser.
 * HTTP failures become OnboardingException through the onboardingFailure handed to sendApi(), and
 * preferencesOf() does the same for answers of the wrong shape, so the controller can catch a
 * single type.
 */
#include "preferences/user_preferences_repository.h"

#include "api/api_request.h"
#include "api/json_read.h"
#include "preferences/onboarding_errors.h"

namespace orvane {

namespace {

const QString kPreferencesPath = QStringLiteral("/api/me/preferences");

UserPreferences preferencesOf(const HttpResponse& response)
{
    const Json& data = dataObjectOf(response.data);
    // Without this translation a wrongly typed value would pass the controller's
    // OnboardingException handlers, and refreshQuietly() would no longer swallow it.
    try {
        return UserPreferences::fromJson(data);
    } catch (const MalformedAnswer&) {
        throw invalidResponse();
    }
}

} // namespace

Json PreferencesUpdate::toJson() const
{
    Json body = Json::object();
    if (appView)
        body["app_view"] = toWire(*appView).toStdString();
    // The test is for presence, not truth: a given false is sent as false, and only an unset field
    // is left out.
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
    const HttpResponse response =
        co_await sendApi(m_client, apiRequest("GET", kPreferencesPath), &onboardingFailure);
    co_return preferencesOf(response);
}

QCoro::Task<UserPreferences>
UserPreferencesRepository::updatePreferences(PreferencesUpdate changes) const
{
    const HttpResponse response = co_await sendApi(
        m_client, apiRequest("PATCH", kPreferencesPath, {}, changes.toJson()), &onboardingFailure);
    co_return preferencesOf(response);
}

} // namespace orvane
