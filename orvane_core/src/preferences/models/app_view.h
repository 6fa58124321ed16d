#pragma once

#include "api/wire_enum.h"

#include <QString>

#include <optional>

namespace orvane {

// How the user works in a business: day-to-day business screens or the accountant's screens.
enum class AppView { business, accounting };

// The wire table, read by toWire, fromWire, findWire, debugName and the stream operator; only
// "accounting" is the accounting view, anything else, or nothing, is the business view.
template<> struct WireNames<AppView>
{
    static constexpr auto wire =
        wireEnum<AppView>("AppView", AppView::business,
                          {{AppView::business, "business"}, {AppView::accounting, "accounting"}});
};

QString appViewLabel(AppView view);
QString appViewDescription(AppView view);

} // namespace orvane
