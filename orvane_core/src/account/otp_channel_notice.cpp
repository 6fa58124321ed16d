/*
 * Fills one notice from the channel of a sent code, branch by branch. Fields that a branch leaves
 * alone keep the defaults of the struct, so the last branch ends with no colour of its own, no
 * picture label and no SMS offer.
 */
#include "account/otp_channel_notice.h"

namespace orvane {

QString otpUseSmsText()
{
    return QStringLiteral("به بله دسترسی ندارم؟ ارسال با پیامک");
}

OtpChannelNoticeContent otpChannelNoticeContent(std::optional<OtpChannel> channel)
{
    OtpChannelNoticeContent content;
    // An empty optional compares unequal to every enumerator, so a missing channel fails both
    // tests and reaches the last branch without being dereferenced.
    if (channel == OtpChannel::bale) {
        content.key = QStringLiteral("otp-channel-bale");
        content.color = QColor::fromRgba(kBaleChannelColor);
        content.picture = OtpNoticePicture::baleLogo;
        content.pictureLabel = QStringLiteral("بله");
        content.title = QStringLiteral("کد تأیید در «بله» برای شما ارسال شد");
        content.text = QStringLiteral(
            "برنامه‌ی بله را باز کنید و پیام اوروان را ببینید. "
            "پیامکی "
            "برای شما نرفته است.");
        // The text above tells the user that no SMS was sent, so it belongs together with this
        // offer.
        content.offersSms = true;
    } else if (channel == OtpChannel::sms) {
        content.key = QStringLiteral("otp-channel-sms");
        content.color = QColor::fromRgba(kSmsChannelColor);
        content.picture = OtpNoticePicture::smsIcon;
        content.title = QStringLiteral("کد تأیید با «پیامک» برای شما ارسال شد");
        content.text = QStringLiteral("این شماره در بله پیدا نشد، برای همین پیامک فرستادیم. "
                                      "پیامک‌های گوشی را ببینید.");
    } else {
        content.key = QStringLiteral("otp-channel-unknown");
        content.picture = OtpNoticePicture::chatReadIcon;
        content.title = QStringLiteral("کد تأیید ارسال شد");
        content.text = QStringLiteral("کد در بله یا پیامک برای شما فرستاده شد.");
    }
    return content;
}

} // namespace orvane
