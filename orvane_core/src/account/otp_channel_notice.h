#pragma once

// What the notice about a sent one-time code says for each channel: the screens draw it.

#include "auth/otp_sent.h"

#include <QColor>
#include <QString>

#include <optional>

namespace orvane {

inline constexpr QRgb kBaleChannelColor = 0xFF04BC94;
inline constexpr QRgb kSmsChannelColor = 0xFF1E88E5;

enum class OtpNoticePicture { baleLogo, smsIcon, chatReadIcon };

struct OtpChannelNoticeContent
{
    // The notice's key: "otp-channel-" + "bale", "sms" or "unknown".
    QString key;
    // Nothing: the theme's primary colour.
    std::optional<QColor> color;
    OtpNoticePicture picture = OtpNoticePicture::chatReadIcon;
    // What assistive technology reads for the picture, where it says more than the title.
    QString pictureLabel;
    QString title;
    QString text;
    // Only a code sent through Bale offers sending it by SMS instead.
    bool offersSms = false;

    friend bool operator==(const OtpChannelNoticeContent&,
                           const OtpChannelNoticeContent&) = default;
};

// The SMS action of the Bale notice.
inline const QString kOtpUseSmsKey = QStringLiteral("otp-use-sms");
QString otpUseSmsText();

// Nothing: the server named no channel we know.
OtpChannelNoticeContent otpChannelNoticeContent(std::optional<OtpChannel> channel);

} // namespace orvane
