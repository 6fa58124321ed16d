#include "widgets/layout_clearing.h"

#include <QLayout>
#include <QWidget>

namespace orvane {

void discardLater(QWidget* widget)
{
    widget->setObjectName(QString());
    widget->hide();
    widget->deleteLater();
}

void clearLayout(QLayout* layout)
{
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget())
            discardLater(widget);
        // A nested row's widgets belong to the layout's widget, not to the row: deleting the row
        // alone would leave them shown where they were, over what replaces them.
        else if (QLayout* nested = item->layout())
            clearLayout(nested);
        delete item;
    }
}

} // namespace orvane
