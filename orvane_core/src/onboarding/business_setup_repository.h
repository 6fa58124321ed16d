#pragma once

#include "api/hub_api_client.h"
#include "onboarding/models/business_setup.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace orvane {

// The business-setup resource of the active business, on the general API. Failed requests
// become OnboardingException with the message to show; nothing is retried or cached here. A
// request in flight dies with the client: nothing here keeps the client alive.
class BusinessSetupRepository
{
public:
    explicit BusinessSetupRepository(std::shared_ptr<HubApiClient> client);

    // GET "/api/onboarding/business-setup". An answer of the wrong shape is an
    // OnboardingException too; a malformed fiscal year date passes as MalformedAnswer.
    QCoro::Task<BusinessSetupData> getSetup() const;
    // POST "/api/onboarding/business-setup"; the answer's body is not read. The key, when given,
    // travels as the request's Idempotency-Key, so a repeat of the same answers is recognised.
    QCoro::Task<> apply(BusinessSetupSubmission submission,
                        std::optional<QString> idempotencyKey = std::nullopt) const;

private:
    std::shared_ptr<HubApiClient> m_client;
};

} // namespace orvane
