#pragma once

#include "notifications/push_message.h"
#include "platform/ui/snack_bar_host.h"

#include <functional>
#include <optional>

namespace orvane {

// The snack bar for a push message that arrives while the program is in front: the title in bold
// above the body, floating, for 6 seconds; a message that names a cheque or is an announcement
// gets the action "مشاهده" (running `onOpen`) and stays until used or closed. None when the
// message has neither a title nor a body.
std::optional<SnackBar> buildPushForegroundBanner(const PushMessage& message,
                                                  std::function<void()> onOpen);

} // namespace orvane
