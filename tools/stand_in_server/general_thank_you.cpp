// The automatic customer messages: the thank-you after a sale, overdue reminders and payment
// receipts, the customer page's note and links, and what went out over the last 30 days.

#include "tools/stand_in_server/accounting_ledger.h"

namespace orvane::standin {

// Named, not anonymous: the stand-in compiles in unity batches.
namespace thank_you_routes {

// Checked against characterCount of the note. The error text in updateSettings spells out the same
// 300, so change both together.
constexpr std::size_t kMaxNote = 300;
// Both settingsJson and updateSettings loop over this list, so a key added here is read and
// returned with no other change. The client sends these keys at the top level of the body but gets
// them back nested under "socials".
const char* const kSocials[] = {"instagram", "telegram", "whatsapp", "bale", "eitaa", "website"};

Json settingsJson(const ThankYouSettingsRecord& settings)
{
    // Every key of the list appears in the reply, as null when the record has no entry for it. The
    // demo shop, seeded with instagram and whatsapp, therefore also shows four nulls.
    Json socials = Json::object();
    for (const char* key : kSocials) {
        const auto found = settings.socials.find(key);
        socials[key] = found == settings.socials.end() ? Json(nullptr) : textOrNull(found->second);
    }
    return Json{{"enabled", settings.enabled},
                {"debt_reminders_enabled", settings.debtRemindersEnabled},
                {"payment_receipts_enabled", settings.paymentReceiptsEnabled},
                {"note", textOrNull(settings.note)},
                {"shop_name", textOrNull(settings.shopName)},
                {"phone", nullptr},
                {"address", nullptr},
                {"socials", std::move(socials)},
                {"stats",
                 {{"days", 30},
                  {"sent", settings.sent},
                  {"opened", settings.opened},
                  {"skipped", settings.skipped},
                  {"failed", settings.failed}}},
                {"notice_stats",
                 {{"days", 30},
                  {"reminders_sent", settings.remindersSent},
                  {"receipts_sent", settings.receiptsSent},
                  {"opened", settings.noticesOpened}}}};
}

Reply getSettings(Call& call)
{
    return dataReply(settingsJson(call.business->thankYou));
}

// Every key is expected; a missing or null text clears it, as the client sends a cleared field.
Reply updateSettings(Call& call)
{
    // A reference to the live record: nothing may be written through it before the error check
    // below, or a refused request would leave half its changes behind.
    ThankYouSettingsRecord& settings = call.business->thankYou;
    // One flag serves all the reads below, so a wrong type in whichever field is reported once,
    // under "enabled".
    bool wrongType = false;
    const auto enabled = boolField(call.body, "enabled", &wrongType);
    const auto reminders = boolField(call.body, "debt_reminders_enabled", &wrongType);
    const auto receipts = boolField(call.body, "payment_receipts_enabled", &wrongType);
    const auto note = textField(call.body, "note", &wrongType);
    const auto shopName = textField(call.body, "shop_name", &wrongType);
    std::map<std::string, std::optional<std::string>> socials;
    for (const char* key : kSocials)
        socials[key] = textField(call.body, key, &wrongType);
    FieldErrors errors;
    if (wrongType)
        errors.add("enabled", "مقدارها معتبر نیستند.");
    // A note of exactly 300 characters passes and 301 is refused; an absent note skips the test.
    if (note && characterCount(*note) > kMaxNote)
        errors.add("note", "پیام شما حداکثر ۳۰۰ نویسه است.");
    if (!errors.empty())
        return errors.reply();
    // A switch left out of the body is turned off, not kept, so the client has to send all three
    // every time.
    settings.enabled = enabled.value_or(false);
    settings.debtRemindersEnabled = reminders.value_or(false);
    settings.paymentReceiptsEnabled = receipts.value_or(false);
    settings.note = note;
    settings.shopName = shopName;
    // The whole map is replaced, so links from an earlier save do not survive. The counters are
    // not touched by an update.
    settings.socials = std::move(socials);
    return dataReply(settingsJson(settings));
}

} // namespace thank_you_routes

// Fills the record with fixed demo values. The two notice switches are not set here and keep the
// record's defaults.
void seedDemoThankYou(Business& market)
{
    ThankYouSettingsRecord& settings = market.thankYou;
    settings.enabled = true;
    settings.shopName = "سوپرمارکت رضایی";
    settings.note = "با نشان دادن این صفحه، خرید بعدی ۵٪ تخفیف";
    settings.socials["instagram"] = "rezaei.market";
    settings.socials["whatsapp"] = "09121234567";
    settings.sent = 128;
    settings.opened = 47;
    settings.skipped = 6;
    settings.failed = 2;
    settings.remindersSent = 9;
    settings.receiptsSent = 31;
    settings.noticesOpened = 14;
}

void addGeneralThankYouRoutes(Routes& routes)
{
    using namespace thank_you_routes;
    routes.get("/api/settings/thank-you", Access::business, getSettings);
    routes.patch("/api/settings/thank-you", Access::business, idempotent(updateSettings));
}

} // namespace orvane::standin
