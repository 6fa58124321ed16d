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
    HttpResponse response;
    try {
        response = co_await m_client->http().get(kSetupPath);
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
    try {
        co_await m_client->http().post(kSetupPath, submission.toJson(), answerNotRead());
    } catch (const HttpFailure& failure) {
        throw onboardingFailure(failure);
    }
}

} // namespace orvane
