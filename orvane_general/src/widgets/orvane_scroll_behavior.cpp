/*
 * Lets a left-button drag scroll the contents of a scroll area kinetically, with movement past the
 * ends turned off on both axes.
 */
#include "widgets/orvane_scroll_behavior.h"

#include <QAbstractScrollArea>
#include <QScroller>
#include <QScrollerProperties>

namespace orvane {

void OrvaneScrollBehavior::apply(QAbstractScrollArea* area)
{
    if (!area)
        return;
    QWidget* viewport = area->viewport();
    QScroller::grabGesture(viewport, QScroller::LeftMouseButtonGesture);
    // Lists stop at their ends, as desktop lists do.
    QScrollerProperties properties = QScroller::scroller(viewport)->scrollerProperties();
    properties.setScrollMetric(QScrollerProperties::HorizontalOvershootPolicy,
                               QVariant::fromValue(QScrollerProperties::OvershootAlwaysOff));
    properties.setScrollMetric(QScrollerProperties::VerticalOvershootPolicy,
                               QVariant::fromValue(QScrollerProperties::OvershootAlwaysOff));
    // scrollerProperties() returned a copy, so the changed policies take effect only once they are
    // set back on the viewport's scroller.
    QScroller::scroller(viewport)->setScrollerProperties(properties);
}

} // namespace orvane
