/*
 * Paints grouped bars by hand, using the base view's plot, scale and hover but no Qt Charts
 * series. setData turns the amounts into fractions of the plot height in m_target; m_animation
 * then drives step from 0 to 1, and each step rebuilds m_shown, the heights that paintMarks draws.
 * Hit testing and targetRect read m_target instead, so they do not follow the moving bars.
 * setSeries decides how many bars a group has and runs setData again on the stored groups, so the
 * two can be called in either order.
 */
#include "widgets/charts/module/orvane_chart_view.h"

#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace orvane {

namespace {

using Heights = std::vector<std::vector<double>>; // per group, per series: part of the plot height

// A bar rising from `rect`'s foot, its two top corners rounded.
QPainterPath roundedTopBar(const QRectF& rect, double radius)
{
    // The radius shrinks to fit: for a radius of 4, a bar 10 wide and 3 high gets min(4, 5, 3) =
    // 3, so the corners neither meet past the middle nor reach below the foot.
    const double r = std::min({radius, rect.width() / 2, rect.height()});
    QPainterPath path;
    path.moveTo(rect.bottomLeft());
    path.lineTo(rect.left(), rect.top() + r);
    path.quadTo(rect.topLeft(), QPointF(rect.left() + r, rect.top()));
    path.lineTo(rect.right() - r, rect.top());
    path.quadTo(rect.topRight(), QPointF(rect.right(), rect.top() + r));
    path.lineTo(rect.bottomRight());
    path.closeSubpath();
    return path;
}

double valueAt(const OrvaneBarGroup& group, int series)
{
    // A group with fewer values than there are series reads as 0 for the rest.
    return series < int(group.values.size()) ? group.values[size_t(series)] : 0.0;
}

} // namespace

// Money over time as groups of bars, one bar per series, the caller's first group at the right.
class OrvaneBarChartView final : public PortedChartView<BarChartViewPort>
{
public:
    OrvaneBarChartView() : PortedChartView(nullptr)
    {
        m_animation.setDuration(kChartAnimationMs);
        m_animation.setEasingCurve(QEasingCurve::Linear);
        m_animation.setStartValue(0.0);
        m_animation.setEndValue(1.0);
        QObject::connect(&m_animation, &QVariantAnimation::valueChanged, this,
                         [this](const QVariant& t) { step(t.toDouble()); });
    }

    void setSeries(const QStringList& labels, const QList<QColor>& colors) override
    {
        m_seriesLabels = labels;
        m_colors = colors;
        // Heights and the axis top depend on the number of series, so they are worked out again
        // from the groups already held.
        setData(m_groups);
    }

    void setData(const std::vector<OrvaneBarGroup>& groups) override
    {
        // When setSeries calls, the argument is m_groups itself, and the self-assignment leaves it
        // as it was.
        m_groups = groups;
        const int n = int(groups.size());
        std::vector<double> values;
        QStringList labels;
        for (const OrvaneBarGroup& group : groups) {
            // Only values that have a series are collected, so extra ones in a group do not raise
            // the axis.
            for (int s = 0; s < seriesCount(); ++s)
                values.push_back(valueAt(group, s));
            labels << group.label;
        }
        // Falls back to 1 when no value is positive, so the division below has a non-zero divisor
        // even for all-zero data.
        const double top = chartAxisTop(values);
        // Each group gets a slot one unit wide, centred on its whole position: three groups span
        // -0.5 to 2.5. With no groups both ends are -0.5, and setScale widens the range.
        setScale(-0.5, n - 0.5, top, chartBottomLabels(labels, ChartLabelRule::everyItem));

        // Bars grow from where they stand now to their new height; new ones from the foot.
        m_from = m_shown;
        m_target.assign(size_t(n), {});
        for (int g = 0; g < n; ++g) {
            // Negative amounts become 0, so no bar reaches below the foot.
            for (int s = 0; s < seriesCount(); ++s)
                m_target[size_t(g)].push_back(std::max(0.0, valueAt(groups[size_t(g)], s)) / top);
        }
        m_animation.stop();
        // A hidden view skips the animation. step(0) comes before the start so that m_shown
        // already has the new groups' shape, at the old heights.
        if (animated() && isVisible()) {
            step(0);
            m_animation.start();
        } else {
            step(1);
        }
    }

    QRectF targetRect(int group, int series) const override
    {
        const QRectF rect = grownRect(group, series);
        // An unknown bar stays null instead of being moved. A bar of value 0 still has a width, so
        // it is not null and is mapped like the others.
        return rect.isNull() ? rect : rect.translated(viewport()->mapTo(this, QPointF(0, 0)));
    }

protected:
    // Where a bar stands once grown, in the viewport's coordinates, where the chart is drawn.
    QRectF grownRect(int group, int series) const
    {
        if (group < 0 || group >= int(m_target.size()) || series < 0 || series >= seriesCount())
            return {};
        return barRect(group, series, m_target[size_t(group)][size_t(series)]);
    }

    std::optional<Hover> hoverAt(QPointF pos) const override
    {
        const int n = int(m_groups.size());
        if (n == 0 || seriesCount() == 0 || pos.y() < 0 || pos.y() > plotRect().bottom())
            return std::nullopt;
        const int position = std::clamp(int(std::lround(positionAt(pos.x()))), 0, n - 1);
        const int group = n - 1 - position;
        // The nearest bar of the group, when the pointer is over it or the gap beside it.
        int nearest = -1;
        // Reach from a bar's centre: half its width plus one gap. Only x is compared, so a pointer
        // above a short bar still finds it; on a tie the later series wins.
        double distance = kChartBarWidth / 2 + kChartBarGap;
        for (int s = 0; s < seriesCount(); ++s) {
            const double d = std::abs(grownRect(group, s).center().x() - pos.x());
            if (d <= distance) {
                distance = d;
                nearest = s;
            }
        }
        if (nearest < 0)
            return std::nullopt;
        const QRectF bar = grownRect(group, nearest);
        const OrvaneBarGroup& data = m_groups[size_t(group)];
        // There may be fewer labels than colours; the name is then left empty.
        const QString series =
            nearest < m_seriesLabels.size() ? m_seriesLabels[nearest] : QString();
        return Hover{QPointF(bar.center().x(), bar.top()),
                     barTooltipText(data.label, series, valueAt(data, nearest), formatter()), group,
                     nearest};
    }

    void paintMarks(QPainter& painter) override
    {
        painter.setPen(Qt::NoPen);
        for (int g = 0; g < int(m_shown.size()); ++g) {
            // The index reads both m_colors and the stored heights, so it is bounded by both.
            for (int s = 0; s < seriesCount() && s < int(m_shown[size_t(g)].size()); ++s) {
                const QRectF rect = barRect(g, s, m_shown[size_t(g)][size_t(s)]);
                if (rect.height() <= 0)
                    continue;
                painter.setBrush(m_colors[s]);
                painter.drawPath(roundedTopBar(rect, kChartBarRadius));
            }
        }
    }

    double minimumSideInset() const override { return 4; }

private:
    // The colours, not the labels, decide how many bars a group has.
    int seriesCount() const { return int(m_colors.size()); }

    // Takes the height as a fraction of the plot, so the same code serves the animated and the
    // final bars, and a resize needs no new heights. In a plot 100 high with its bottom at 132, a
    // height of 0.25 gives a top of 107.
    QRectF barRect(int group, int series, double height) const
    {
        const int n = int(m_groups.size());
        const QRectF plot = plotRect();
        const double centre =
            toView({chartPosition(group, n), 0}).x() + barCentreOffset(series, seriesCount());
        const double top = plot.bottom() - height * plot.height();
        return QRectF(centre - kChartBarWidth / 2, top, kChartBarWidth, plot.bottom() - top);
    }

    void step(double t)
    {
        m_shown.assign(m_target.size(), {});
        for (size_t g = 0; g < m_target.size(); ++g) {
            for (size_t s = 0; s < m_target[g].size(); ++s) {
                // Bars are matched by index, not by label, and one without a former height starts
                // at 0. Going from 0.2 to 0.6, a bar stands at 0.4 when t is 0.5.
                const double from = g < m_from.size() && s < m_from[g].size() ? m_from[g][s] : 0.0;
                m_shown[g].push_back(from + (m_target[g][s] - from) * t);
            }
        }
        viewport()->update();
    }

    std::vector<OrvaneBarGroup> m_groups;
    QStringList m_seriesLabels;
    QList<QColor> m_colors;
    // The heights on screen when the data last changed. Its shape can differ from m_target's,
    // which is why step checks both indices.
    Heights m_from;
    Heights m_target;
    // What is painted now; also the start of the next animation, so a change midway carries on
    // without a jump.
    Heights m_shown;
    QVariantAnimation m_animation;
};

BarChartViewPort* makeBarChartView()
{
    return new OrvaneBarChartView;
}

} // namespace orvane
