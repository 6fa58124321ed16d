#pragma once

#include <QString>

#include <optional>

namespace orvane {

// How the user works in a business: day-to-day business screens or the accountant's screens.
enum class AppView { business, accounting };

// The member whose wire value equals the text exactly; `business` for anything else, none
// included.
AppView appViewFromValue(const std::optional<QString>& text);
QString toWire(AppView view);
QString appViewLabel(AppView view);
QString appViewDescription(AppView view);

} // namespace orvane
