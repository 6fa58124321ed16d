#pragma once

// What the business side of the portal shows of a send: whether a party's number can get the
// link, the word for the channel the server used, the text of a send that did not go, and the
// shop name that goes with a send.

#include "auth/auth_state.h"

#include <QString>

#include <optional>

namespace orvane {

// True for an Iranian mobile number in any of the usual spellings: Persian digits, spaces and
// dashes, +98, 0098, or the ten digits without the leading 0.
bool isPortalMobile(const std::optional<QString>& phone);

// "بله" for "bale", "پیامک" for "sms", "پیام" for anything else or nothing.
QString portalChannelWord(const std::optional<QString>& channel);

inline const QString kPortalInviteSentStatus = QStringLiteral("sent");

// Why a send with this status did not go; any status the portal does not name is a failed send.
QString portalInviteFailureText(const QString& status);

// The name of the active business, which the server puts into its messages; empty when not
// signed in or when no business of the session matches the active one.
QString portalShopName(const AuthState& session);

} // namespace orvane
