#include "auth/otp_sent.h"

#include "platform/http/json.h"

#include <cmath>
#include <limits>

namespace orvane {

OtpSent OtpSent::fromJson(const Json& body)
{
    OtpSent sent;
    if (!body.is_object())
        return sent;
    if (const auto resend = body.find("resend_after");
        resend != body.end() && resend->is_number()) {
        // Cut toward zero; a negative or absurd delay would only stall the resend button.
        const double seconds = std::trunc(resend->get<double>());
        sent.resendAfterSeconds = seconds <= 0 ? 0
                                  : seconds >= std::numeric_limits<int>::max()
                                      ? std::numeric_limits<int>::max()
                                      : static_cast<int>(seconds);
    }
    if (const auto channel = body.find("channel"); channel != body.end() && channel->is_string()) {
        const std::string& wire = channel->get_ref<const std::string&>();
        if (wire == "bale")
            sent.channel = OtpChannel::bale;
        else if (wire == "sms")
            sent.channel = OtpChannel::sms;
    }
    return sent;
}

} // namespace orvane
