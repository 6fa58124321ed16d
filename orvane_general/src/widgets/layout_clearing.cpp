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
        delete item;
    }
}

} // namespace orvane
