// The entry of the chart module: what the chart widgets make their views with.

#include "widgets/charts/module/orvane_chart_view.h"

extern "C" __attribute__((visibility("default"))) const orvane::ChartViewMakers*
orvane_chart_view_makers()
{
    static constexpr orvane::ChartViewMakers makers{&orvane::makeAreaChartView,
                                                    &orvane::makeBarChartView};
    return &makers;
}
