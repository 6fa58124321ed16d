#pragma once

#include "api/hub_api_client.h"
#include "team/team_models.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace orvane {

// The members of a business on the hub API; every path names the business. A refusal throws
// OnboardingException with the server's first message (or the generic text); an answer of
// another shape throws MalformedAnswer.
class TeamRepository
{
public:
    explicit TeamRepository(std::shared_ptr<HubApiClient> hub);

    QCoro::Task<TeamList> list(qint64 businessId);
    // `name` and `password` are sent only when given, after `mobile` and `role`.
    QCoro::Task<TeamMember> add(qint64 businessId, QString mobile, std::optional<QString> name,
                                std::optional<QString> password, QString role);
    QCoro::Task<TeamMember> changeRole(qint64 businessId, qint64 memberId, QString role);
    QCoro::Task<> remove(qint64 businessId, qint64 memberId);

private:
    std::shared_ptr<HubApiClient> m_hub;
};

} // namespace orvane
