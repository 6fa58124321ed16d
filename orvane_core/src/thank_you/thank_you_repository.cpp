/*
 * Sends the GET and the PATCH for the customer-message settings through one shared coroutine,
 * which parses the answer's data object. A save therefore yields the settings found in the answer,
 * not a copy of what was sent.
 */
#include "thank_you/thank_you_repository.h"

#include "api/answer_data.h"
#include "api/api_request.h"
#include "foundation/invoicing_exception.h"
#include "mudian/mudian_repository.h"

namespace orvane {

namespace {

const QString kPath = QStringLiteral("/api/settings/thank-you");

// Both arguments are taken by value so the coroutine frame owns them: the callers return the task
// at once, and references to their temporaries would dangle after the first suspension.
QCoro::Task<ThankYouSettings> settingsRequest(std::shared_ptr<HubApiClient> client,
                                              HttpRequest request)
{
    const HttpResponse response =
        co_await sendApi(std::move(client), std::move(request), &mudianRequestFailure);
    co_return ThankYouSettings::fromJson(
        json_read::answerData(response.data, "customer-message answer",
                              {.shape = json_read::AnswerDataRules::Shape::object}));
}

} // namespace

ThankYouRepository::ThankYouRepository(std::shared_ptr<HubApiClient> client)
    : m_client(std::move(client))
{
}

QCoro::Task<ThankYouSettings> ThankYouRepository::getSettings()
{
    return settingsRequest(m_client, apiRequest("GET", kPath));
}

QCoro::Task<ThankYouSettings> ThankYouRepository::updateSettings(ThankYouUpdate update)
{
    return settingsRequest(m_client, apiRequest("PATCH", kPath, {}, thankYouUpdateBody(update)));
}

} // namespace orvane
