/*
 * Creates a widget with a margin-free column installed on it and returns both for the caller to
 * fill.
 */
#include "widgets/kit/column_box.h"

#include <QVBoxLayout>
#include <QWidget>

namespace orvane {

ColumnBox columnBox(int spacing, QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    return {box, column};
}

} // namespace orvane
