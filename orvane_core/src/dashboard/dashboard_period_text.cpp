#include "dashboard/dashboard_period_text.h"

#include <array>

namespace orvane {

QString dashboardPeriodText(DashboardPeriod period)
{
    // In the order of the enumeration.
    static constexpr std::array<const char16_t*, kDashboardPeriods.size()> kTexts{
        u"امروز", u"۷ روز", u"این ماه", u"امسال مالی"};
    return QString::fromUtf16(kTexts[std::size_t(period)]);
}

} // namespace orvane
