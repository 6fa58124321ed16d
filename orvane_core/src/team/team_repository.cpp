/*
 * Turns team operations into hub requests and their answers into team models. Each method builds a
 * path from the business id, sends it through the shared client with teamFailure as the error
 * mapper, and parses what comes back. List reads the whole body, add and changeRole unwrap one
 * member from it, and remove reads nothing.
 */
#include "team/team_repository.h"

#include "api/api_request.h"
#include "api/connection_status.h"
#include "api/error_body.h"
#include "preferences/onboarding_exception.h"

namespace orvane {

namespace {

// The server's message, else the generic text, even when no answer came at all.
OnboardingException teamFailure(const HttpFailure& failure)
{
    // The generic text stands in when the error body yields no message, so the exception has a
    // text to show either way.
    return OnboardingException(
        firstApiErrorMessage(readErrorBody(failure)).value_or(genericFallbackText()));
}

QString membersPath(qint64 businessId)
{
    // Business 7 gives "/api/tenants/7/members"; memberPath adds the member's id, so member 12
    // ends in "/members/12".
    return QStringLiteral("/api/tenants/%1/members").arg(businessId);
}

QString memberPath(qint64 businessId, qint64 memberId)
{
    return membersPath(businessId) + QStringLiteral("/%1").arg(memberId);
}

// Single-member answers wrap the record in "data", so a missing wrapper fails here before any
// field is read.
TeamMember memberOf(const Json& body)
{
    return TeamMember::fromJson(json_read::requiredObject(body, "team answer", "data"));
}

} // namespace

TeamRepository::TeamRepository(std::shared_ptr<HubApiClient> hub) : m_hub(std::move(hub)) {}

QCoro::Task<TeamList> TeamRepository::list(qint64 businessId)
{
    const HttpResponse response =
        co_await sendApi(m_hub, apiRequest("GET", membersPath(businessId)), &teamFailure);
    // The whole body is passed on because the assignable roles sit beside "data", not inside it.
    co_return TeamList::fromJson(*response.data);
}

QCoro::Task<TeamMember> TeamRepository::add(qint64 businessId, QString mobile,
                                            std::optional<QString> name,
                                            std::optional<QString> password, QString role)
{
    Json body = Json::object();
    body["mobile"] = mobile.toStdString();
    body["role"] = role.toStdString();
    // An absent name or password leaves its key out altogether rather than sending null.
    if (name)
        body["name"] = name->toStdString();
    if (password)
        body["password"] = password->toStdString();
    const HttpResponse response = co_await sendApi(
        m_hub, apiRequest("POST", membersPath(businessId), {}, std::move(body)), &teamFailure);
    // Returns the member as the server stored it, including the id it assigned, not an echo of the
    // arguments.
    co_return memberOf(*response.data);
}

QCoro::Task<TeamMember> TeamRepository::changeRole(qint64 businessId, qint64 memberId, QString role)
{
    // The patch names the role alone, so the request carries no other field of the member.
    Json body = Json::object();
    body["role"] = role.toStdString();
    const HttpResponse response = co_await sendApi(
        m_hub, apiRequest("PATCH", memberPath(businessId, memberId), {}, std::move(body)),
        &teamFailure);
    co_return memberOf(*response.data);
}

QCoro::Task<> TeamRepository::remove(qint64 businessId, qint64 memberId)
{
    // The answer is not parsed, so a deletion does not depend on a body being returned.
    co_await sendApiIgnoringAnswer(m_hub, apiRequest("DELETE", memberPath(businessId, memberId)),
                                   &teamFailure);
}

} // namespace orvane
