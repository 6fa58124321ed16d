#include "onboarding/business_setup_repository.h"

#include "onboarding/onboarding_errors.h"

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
    const auto client = m_client;
    HttpResponse response;
    try {
        response = co_await client->http().get(kSetupPath);
    } catch (const HttpFailure& failure) {
        throw onboardingFailure(failure);
    }
    const Json& data = dataObjectOf(response.data);
    try {
        co_return BusinessSetupData::fromJson(data);
    } catch (const Json::exception&) {
        throw invalidResponse();
    }
}

QCoro::Task<> BusinessSetupRepository::apply(BusinessSetupSubmission submission) const
{
    const auto client = m_client;
    try {
        co_await client->http().post(kSetupPath, submission.toJson(), answerNotRead());
    } catch (const HttpFailure& failure) {
        throw onboardingFailure(failure);
    }
}

} // namespace orvane
