#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace orvane::standin {

// The business's automatic customer messages: which are on, the customer page's note and links,
// and what went out over the last 30 days.
struct ThankYouSettingsRecord
{
    bool enabled = false, debtRemindersEnabled = false, paymentReceiptsEnabled = false;
    std::optional<std::string> note, shopName;
    std::map<std::string, std::optional<std::string>> socials;
    std::int64_t sent = 0, opened = 0, skipped = 0, failed = 0;
    std::int64_t remindersSent = 0, receiptsSent = 0, noticesOpened = 0;
};

} // namespace orvane::standin
