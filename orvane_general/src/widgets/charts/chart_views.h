#pragma once

// The chart views live in a module of their own beside the application image: Qt Charts and the
// OpenGL libraries it needs load with the first chart, not with every start (about 1.2 MB of a
// start's memory). The chart widgets reach the views through these interfaces only, so the image
// has no symbol of Qt Charts to resolve.

#include "formatting/money_format.h"
#include "widgets/charts/chart_layout.h"

#include <QColor>
#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class QWidget;

namespace orvane {

class ChartViewPort
{
public:
    virtual ~ChartViewPort() = default;

    // The view itself; whoever it is added to owns it.
    virtual QWidget* widget() = 0;
    virtual void setMoneyFormatter(MoneyFormatter formatter) = 0;
    virtual void setAnimated(bool animated) = 0;
    virtual std::optional<QString> tooltipText() const = 0;
};

class AreaChartViewPort : public ChartViewPort
{
public:
    virtual void setPoints(const std::vector<OrvaneChartPoint>& points) = 0;
    // Where the point at `index` of the caller's list is drawn, in the view's coordinates.
    virtual QPointF pointPosition(int index) const = 0;
};

class BarChartViewPort : public ChartViewPort
{
public:
    virtual void setSeries(const QStringList& labels, const QList<QColor>& colors) = 0;
    virtual void setData(const std::vector<OrvaneBarGroup>& groups) = 0;
    // Where a bar stands once grown, in the view's coordinates; empty for one that does not exist.
    virtual QRectF targetRect(int group, int series) const = 0;
};

struct ChartViewMakers
{
    AreaChartViewPort* (*area)();
    BarChartViewPort* (*bar)();
};

// The module's makers, loaded on the first call; null (with a warning logged) when the module is
// missing or cannot be loaded. Programs that link the views in (the tests) get them without it.
const ChartViewMakers* chartViewMakers();

} // namespace orvane
