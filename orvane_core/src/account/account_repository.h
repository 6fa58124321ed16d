#pragma once

#include "account/user_account.h"
#include "api/hub_api_client.h"
#include "auth/otp_sent.h"
#include "platform/http/http_types.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>

namespace orvane {

// The signed-in user's account on the hub API: profile, mobile number change in two confirmed
// steps and password change by one-time code. A failed request becomes an AuthException with
// the message to show; any other failure (such as an answer without the profile) passes
// unchanged. Nothing is retried. A request in flight dies with the client: nothing here keeps
// the client alive.
class AccountRepository
{
public:
    explicit AccountRepository(std::shared_ptr<HubApiClient> client);

    QCoro::Task<UserAccount> load() const;
    QCoro::Task<UserAccount> updateName(QString name) const;
    // A code to the current number; by SMS only when asked, else the server picks the channel.
    QCoro::Task<OtpSent> requestCurrentMobileCode(bool sms) const;
    QCoro::Task<> verifyCurrentMobile(QString code) const;
    // A code to the new number.
    QCoro::Task<OtpSent> requestMobileChange(QString mobile, bool sms) const;
    QCoro::Task<UserAccount> confirmMobileChange(QString mobile, QString code) const;
    QCoro::Task<OtpSent> requestPasswordCode(bool sms) const;
    QCoro::Task<> changePassword(QString code, QString password, QString confirmation) const;

private:
    std::shared_ptr<HubApiClient> m_client;
};

// The message of a failed account request: the connection text without a response, else the
// first message of the first field of `errors`, else `message`, else the generic text.
QString accountErrorMessage(const HttpFailure& failure);

} // namespace orvane
