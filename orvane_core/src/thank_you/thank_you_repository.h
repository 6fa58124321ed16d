#pragma once

#include "thank_you/models/thank_you_settings.h"

#include <QCoro/QCoroTask>

#include <memory>

namespace orvane {

class HubApiClient;

// The customer-message settings at "/api/settings/thank-you". A failed exchange throws
// InvoicingException (mapped as the tax-system client maps it); an answer of another shape
// throws MalformedAnswer.
class ThankYouRepository
{
public:
    explicit ThankYouRepository(std::shared_ptr<HubApiClient> client);

    QCoro::Task<ThankYouSettings> getSettings();
    // Every key is sent; blank texts as null.
    QCoro::Task<ThankYouSettings> updateSettings(ThankYouUpdate update);

private:
    std::shared_ptr<HubApiClient> m_client;
};

} // namespace orvane
