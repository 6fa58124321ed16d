#pragma once

// The update action: on this desktop, opening this platform's download link in the browser.
// The program never downloads or installs anything itself.

#include "platform/providers/providers.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

class QWidget;

namespace orvane {

// Shown for 4 seconds when a download link is missing or cannot be opened.
QString downloadLinkFailedText();

// Opens `address` through the link opener, asking to reuse the window where a platform can; when
// there is no address or it cannot be opened, says so in a snack bar on the window of `context`
// (none when it has no snack-bar host). Never throws.
QCoro::Task<> openLinkWithFeedback(QWidget* context, ProviderContainer& container,
                                   std::optional<QString> address);

// Finds this platform's download link (the hub's list, else the links derived from the hub's
// address) and opens it with feedback. Stops silently when `context` is gone by then.
QCoro::Task<> openUpdateLink(QWidget* context, ProviderContainer& container);

// What the update buttons run. Never throws.
QCoro::Task<> applyUpdate(QWidget* context, ProviderContainer& container);

} // namespace orvane
