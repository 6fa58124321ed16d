/*
 * Turns the server's answer to a code request into an OtpSent, starting from the defaults and
 * overwriting a field only when the body holds a usable value.
 */
#include "auth/otp_sent.h"

#include "api/json_read.h"

#include <cmath>
#include <limits>

namespace orvane {

OtpSent OtpSent::fromJson(const Json& body)
{
    OtpSent sent;
    if (const auto resend = json_read::numberIfNumber(json_read::present(body, "resend_after"))) {
        // Cut toward zero; a negative or absurd delay would only stall the resend button.
        const double seconds = std::trunc(*resend);
        // The range is tested before the cast, since converting a double outside int's range is
        // undefined: 59.9 gives 59, -3 gives 0.
        sent.resendAfterSeconds = seconds <= 0 ? 0
                                  : seconds >= std::numeric_limits<int>::max()
                                      ? std::numeric_limits<int>::max()
                                      : static_cast<int>(seconds);
    }
    if (const auto wire = json_read::textIfText(json_read::present(body, "channel"))) {
        if (*wire == u"bale")
            sent.channel = OtpChannel::bale;
        else if (*wire == u"sms")
            sent.channel = OtpChannel::sms;
    }
    return sent;
}

} // namespace orvane
