/*
 * Reads the customer-message settings with their statistics and social links, and builds the body
 * that updates them. The settings reader hands nested objects to the smaller readers, which fill
 * in defaults for missing fields. Social links go through one table of member pointers matched to
 * kSocialKeys by index. On the way out, texts are trimmed and blank ones become null.
 */
#include "thank_you/models/thank_you_settings.h"

#include "api/json_read.h"

namespace orvane {

namespace {

using json_read::Integer;

qint64 count(const Json& json, const char* record, const char* key, qint64 fallback)
{
    // Fractions are cut off instead of refused, so 3.7 reads as 3, and a missing number gives the
    // fallback.
    return json_read::optionalInteger(json, record, key, Integer::truncated).value_or(fallback);
}

// The members in kSocialKeys order: the one table the reader and toMap both walk.
constexpr std::array<std::optional<QString> BusinessSocials::*, kSocialKeys.size()> kSocialMembers{
    &BusinessSocials::instagram, &BusinessSocials::telegram, &BusinessSocials::whatsapp,
    &BusinessSocials::bale,      &BusinessSocials::eitaa,    &BusinessSocials::website};

// Gives an explicit null for a missing text, so the key stays in the body instead of disappearing.
Json textOrNull(const std::optional<QString>& text)
{
    return text ? Json(text->toStdString()) : Json(nullptr);
}

} // namespace

ThankYouStats ThankYouStats::fromJson(const Json& json)
{
    constexpr const char* record = "thank-you statistics";
    json_read::requireObject(json, record);
    ThankYouStats stats;
    // The fallback is the default already held by the new struct, so the period has a single
    // source for it; the counters below start from 0.
    stats.days = count(json, record, "days", stats.days);
    stats.sent = count(json, record, "sent", 0);
    stats.opened = count(json, record, "opened", 0);
    stats.skipped = count(json, record, "skipped", 0);
    stats.failed = count(json, record, "failed", 0);
    return stats;
}

NoticeStats NoticeStats::fromJson(const Json& json)
{
    constexpr const char* record = "notice statistics";
    json_read::requireObject(json, record);
    NoticeStats stats;
    // Same rule as in ThankYouStats: the period keeps the struct's own default when the answer has
    // none.
    stats.days = count(json, record, "days", stats.days);
    stats.remindersSent = count(json, record, "reminders_sent", 0);
    stats.receiptsSent = count(json, record, "receipts_sent", 0);
    stats.opened = count(json, record, "opened", 0);
    return stats;
}

SocialMap BusinessSocials::toMap() const
{
    SocialMap map;
    // Index i joins a key to its member, so both tables must keep the same order. A key added
    // without its member would leave a null member pointer, which must not be followed.
    for (std::size_t i = 0; i < kSocialKeys.size(); ++i)
        map[i] = {QString::fromLatin1(kSocialKeys[i]), this->*kSocialMembers[i]};
    return map;
}

BusinessSocials BusinessSocials::fromJson(const Json& json)
{
    constexpr const char* record = "social links";
    json_read::requireObject(json, record);
    BusinessSocials socials;
    // Walks the same table as toMap, so a link read under a key is also written under it. A
    // missing link stays empty.
    for (std::size_t i = 0; i < kSocialKeys.size(); ++i)
        socials.*kSocialMembers[i] = json_read::optionalText(json, record, kSocialKeys[i]);
    return socials;
}

ThankYouSettings ThankYouSettings::fromJson(const Json& json)
{
    using namespace json_read;
    constexpr const char* record = "customer-message settings";
    requireObject(json, record);
    ThankYouSettings settings;
    // The three switches are off when the server does not send them, so a missing field does not
    // turn a message on.
    settings.enabled = optionalBool(json, record, "enabled").value_or(false);
    settings.debtRemindersEnabled =
        optionalBool(json, record, "debt_reminders_enabled").value_or(false);
    settings.paymentReceiptsEnabled =
        optionalBool(json, record, "payment_receipts_enabled").value_or(false);
    // A missing object is read as an empty one, so the nested reader still runs and its defaults
    // apply. The links and the statistics below work the same way.
    settings.noticeStats =
        NoticeStats::fromJson(json_read::objectOrEmpty(json, record, "notice_stats"));
    settings.note = optionalText(json, record, "note");
    settings.shopName = optionalText(json, record, "shop_name");
    settings.socials = BusinessSocials::fromJson(json_read::objectOrEmpty(json, record, "socials"));
    settings.stats = ThankYouStats::fromJson(json_read::objectOrEmpty(json, record, "stats"));
    // Kept by the customer page from the letterhead, not here; read for their type only.
    optionalText(json, record, "phone");
    // The result is dropped on purpose: the call is kept so that a value of the wrong type is
    // still noticed.
    optionalText(json, record, "address");
    return settings;
}

// "  hi " becomes "hi", while "   " and a missing text both become nullopt, so later code has one
// form of empty to handle.
std::optional<QString> blankToNull(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    QString trimmed = text->trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

// Builds the full set of fields on each call, not just the changed ones, so the update must hold
// the current value of every setting.
Json thankYouUpdateBody(const ThankYouUpdate& update)
{
    Json body = Json::object();
    body["enabled"] = update.enabled;
    body["debt_reminders_enabled"] = update.debtRemindersEnabled;
    body["payment_receipts_enabled"] = update.paymentReceiptsEnabled;
    // A cleared note is sent as null, which the server can tell apart from a note that was left
    // out.
    body["note"] = textOrNull(blankToNull(update.note));
    body["shop_name"] = textOrNull(blankToNull(update.shopName));
    // The links go at the top level of the body, each under its own key, although the answer nests
    // them under "socials". Blank links are sent as null too.
    for (const auto& [key, value] : update.socials)
        body[key.toStdString()] = textOrNull(blankToNull(value));
    return body;
}

} // namespace orvane
