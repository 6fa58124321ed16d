#pragma once

#include "platform/http/json_fwd.h"

#include <optional>

namespace orvane {

enum class OtpChannel { bale, sms };

// The answer to a one-time code request.
struct OtpSent
{
    static constexpr int kDefaultResendAfterSeconds = 60;

    int resendAfterSeconds = kDefaultResendAfterSeconds;
    // Nothing when the server named no known channel.
    std::optional<OtpChannel> channel;

    // Lenient: a fractional `resend_after` is cut to whole seconds, a missing one gives 60, an
    // unknown or missing `channel` gives none. A null or non-object body gives the defaults.
    static OtpSent fromJson(const Json& body);

    friend bool operator==(const OtpSent&, const OtpSent&) = default;
};

} // namespace orvane
