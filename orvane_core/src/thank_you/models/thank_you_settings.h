#pragma once

// The customer-message settings: the three automatic messages, the note and social links of the
// customer page, and what was sent. Flags and texts may be null (the default); counts may be
// decimals and are truncated toward zero; any other type throws MalformedAnswer.

#include "platform/http/json_fwd.h"

#include <QString>

#include <array>
#include <optional>
#include <utility>

namespace orvane {

struct ThankYouStats
{
    qint64 days = 30;
    qint64 sent = 0;
    qint64 opened = 0;
    qint64 skipped = 0;
    qint64 failed = 0;

    static ThankYouStats fromJson(const Json& json);
    friend bool operator==(const ThankYouStats&, const ThankYouStats&) = default;
};

struct NoticeStats
{
    qint64 days = 30;
    qint64 remindersSent = 0;
    qint64 receiptsSent = 0;
    qint64 opened = 0;

    static NoticeStats fromJson(const Json& json);
    friend bool operator==(const NoticeStats&, const NoticeStats&) = default;
};

// The six social keys in the order they are shown and sent.
inline constexpr std::array<const char*, 6> kSocialKeys{"instagram", "telegram", "whatsapp",
                                                        "bale",      "eitaa",    "website"};

// A text, or nothing, per social key (kSocialKeys order).
using SocialMap = std::array<std::pair<QString, std::optional<QString>>, 6>;

struct BusinessSocials
{
    std::optional<QString> instagram;
    std::optional<QString> telegram;
    std::optional<QString> whatsapp;
    std::optional<QString> bale;
    std::optional<QString> eitaa;
    std::optional<QString> website;

    SocialMap toMap() const;

    static BusinessSocials fromJson(const Json& json);
    friend bool operator==(const BusinessSocials&, const BusinessSocials&) = default;
};

struct ThankYouSettings
{
    bool enabled = false;
    bool debtRemindersEnabled = false;
    bool paymentReceiptsEnabled = false;
    NoticeStats noticeStats;
    std::optional<QString> note;
    std::optional<QString> shopName;
    BusinessSocials socials;
    ThankYouStats stats;

    static ThankYouSettings fromJson(const Json& json);
    friend bool operator==(const ThankYouSettings&, const ThankYouSettings&) = default;
};

// What a save sends; texts as typed (the client trims them and sends blanks as null).
struct ThankYouUpdate
{
    bool enabled = false;
    bool debtRemindersEnabled = false;
    bool paymentReceiptsEnabled = false;
    QString note;
    QString shopName;
    SocialMap socials;
};

// Trimmed, or nothing when that leaves no text.
std::optional<QString> blankToNull(const std::optional<QString>& text);

// The flat body of a save: all eleven keys, blanks as null.
Json thankYouUpdateBody(const ThankYouUpdate& update);

} // namespace orvane
