#pragma once

#include "api/wire_enum.h"

#include <QString>

#include <array>

namespace orvane {

// The periods the dashboard and the product insights are asked for, in the order of the period
// chips.
enum class DashboardPeriod { today, sevenDays, month, fiscalYear };

inline constexpr std::array kDashboardPeriods{DashboardPeriod::today, DashboardPeriod::sevenDays,
                                              DashboardPeriod::month, DashboardPeriod::fiscalYear};

// The wire table, read by toWire, fromWire, findWire, debugName and the stream operator; a text
// no entry names reads as `month`.
template<> struct WireNames<DashboardPeriod>
{
    static constexpr auto wire =
        wireEnum<DashboardPeriod>("DashboardPeriod", DashboardPeriod::month,
                                  {{DashboardPeriod::today, "today"},
                                   {DashboardPeriod::sevenDays, "7d", "sevenDays"},
                                   {DashboardPeriod::month, "month"},
                                   {DashboardPeriod::fiscalYear, "fiscal_year", "fiscalYear"}});
};

} // namespace orvane
