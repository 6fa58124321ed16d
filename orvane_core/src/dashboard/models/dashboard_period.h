#pragma once

#include <QString>

#include <array>

namespace orvane {

// The periods the dashboard and the product insights are asked for, in the order of the period
// chips.
enum class DashboardPeriod { today, sevenDays, month, fiscalYear };

inline constexpr std::array kDashboardPeriods{DashboardPeriod::today, DashboardPeriod::sevenDays,
                                              DashboardPeriod::month, DashboardPeriod::fiscalYear};

// "today", "7d", "month", "fiscal_year".
QString toWire(DashboardPeriod period);
// The first period whose wire value equals the text; `month` for any other text.
DashboardPeriod dashboardPeriodFromWire(const QString& wire);

} // namespace orvane
