#pragma once

// What a period's chip says, on the home page and on the product insights alike.

#include "dashboard/models/dashboard_period.h"

#include <QString>

namespace orvane {

// «امروز», «۷ روز», «این ماه», «امسال مالی».
QString dashboardPeriodText(DashboardPeriod period);

} // namespace orvane
