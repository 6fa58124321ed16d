/*
 * Builds a parentless container and adds the widgets to its flow layout in the order given;
 * whoever places the container becomes its owner.
 */
#include "widgets/kit/flow_row.h"

#include "widgets/flow_layout.h"

#include <QWidget>

namespace orvane {

QWidget* flowRow(const std::vector<QWidget*>& widgets, int spacing)
{
    auto* row = new QWidget;
    auto* flow = new FlowLayout(row, spacing, spacing);
    flow->setContentsMargins(0, 0, 0, 0);
    for (QWidget* widget : widgets)
        flow->addWidget(widget);
    return row;
}

} // namespace orvane
