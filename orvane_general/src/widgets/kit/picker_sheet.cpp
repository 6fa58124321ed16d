/*
 * Builds a picker sheet's title row and returns it for further widgets.
 */
#include "widgets/kit/picker_sheet.h"

#include "widgets/theme_application.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace orvane {

QHBoxLayout* addPickerSheetTitle(QVBoxLayout* column, const QString& title, bool inDialog,
                                 int endMargin, QWidget* parent)
{
    auto* row = new QHBoxLayout;
    row->setContentsMargins(16, inDialog ? 12 : 0, endMargin, 8);
    row->setSpacing(8);
    auto* label = new QLabel(title, parent);
    label->setFont(currentOrvaneTheme().font(TextRole::titleMedium));
    // The stretch of 1 gives the label the spare width, so widgets added later sit at the row's
    // end.
    row->addWidget(label, 1);
    column->addLayout(row);
    return row;
}

} // namespace orvane
