#include "widgets/charts/chart_views.h"

#include "platform/modules/image_modules.h"

#include <QLoggingCategory>

// Defined where the views are linked in; in the application image it stays null and the module
// is loaded instead. Hidden, so the image's link settles it and its symbol table never names it.
extern "C" __attribute__((weak, visibility("hidden"))) const orvane::ChartViewMakers*
orvane_chart_view_makers();

namespace orvane {
namespace {

Q_LOGGING_CATEGORY(lcCharts, "orvane.charts")

} // namespace

const ChartViewMakers* chartViewMakers()
{
    static const ChartViewMakers* const makers =
        imageModule(orvane_chart_view_makers, "libapp_charts.so", "orvane_chart_view_makers",
                    lcCharts(), "charts are not shown:");
    return makers;
}

} // namespace orvane
