/*
 * Loads the setup defaults and posts the wizard's answers through one shared client, handing
 * onboardingFailure to both requests so that they fail in the same way.
 */
#include "onboarding/business_setup_repository.h"

#include "api/api_request.h"
#include "api/idempotency.h"
#include "api/json_read.h"
#include "preferences/onboarding_errors.h"

namespace orvane {

namespace {

const QString kSetupPath = QStringLiteral("/api/onboarding/business-setup");

} // namespace

BusinessSetupRepository::BusinessSetupRepository(std::shared_ptr<HubApiClient> client)
    : m_client(std::move(client))
{
}

QCoro::Task<BusinessSetupData> BusinessSetupRepository::getSetup() const
{
    const HttpResponse response =
        co_await sendApi(m_client, apiRequest("GET", kSetupPath), &onboardingFailure);
    const Json& data = dataObjectOf(response.data);
    try {
        co_return BusinessSetupData::fromJson(data);
    } catch (const MalformedAnswer& malformed) {
        // A fiscal year date that does not read is not an answer of the wrong shape.
        if (malformed.fault() == MalformedAnswer::Fault::unreadableText)
            throw;
        // A missing chart_seeded, for one, ends here, whereas a fiscal year date of 2025-02-30 is
        // rethrown above unchanged.
        throw invalidResponse();
    }
}

QCoro::Task<> BusinessSetupRepository::apply(BusinessSetupSubmission submission,
                                             std::optional<QString> idempotencyKey) const
{
    // This method is not a coroutine: the submission becomes JSON before the call returns, and the
    // caller gets the task of sendApiIgnoringAnswer directly.
    HttpRequest request = apiRequest("POST", kSetupPath, {}, submission.toJson());
    if (idempotencyKey)
        request.headers.set(kIdempotencyKeyHeader, *idempotencyKey);
    return sendApiIgnoringAnswer(m_client, std::move(request), &onboardingFailure);
}

} // namespace orvane
