#pragma once

#include "platform/http/json_box.h"

#include <QString>

#include <optional>

namespace orvane {

// One push notification as the program sees it.
struct PushMessage
{
    std::optional<QString> title; // none without a notification part
    std::optional<QString> body;
    JsonBox data = JsonBox::object(); // the data payload, text keys to any values

    // "cheque_id" as text (a string as it is, another value as JSON writes it) read as a whole
    // number; none when that fails.
    std::optional<qint64> chequeId() const;
    bool isAnnouncement() const { return typeIs("announcement"); }
    bool isOverdueDigest() const { return typeIs("overdue_digest"); }

    friend bool operator==(const PushMessage&, const PushMessage&) = default;

private:
    bool typeIs(const char* type) const;
};

// Where an opened notification leads: the cheque it names, else the what's-new page for an
// announcement, else the overdue sales invoices for the digest; none for anything else.
std::optional<QString> pushRouteFor(const PushMessage& message);

enum class PushPermissionStatus { granted, denied, notDetermined };

// How the latest permission request ended.
enum class PushPermissionOutcome { granted, blocked, declined };

} // namespace orvane
