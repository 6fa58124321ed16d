/*
 * Builds a line edit with thousands grouping and its unit label, laid side by side. The row comes
 * back without a parent, so the caller has to add it to a layout.
 */
#include "widgets/kit/amount_field.h"

#include "formatting/thousands_separator_input_formatter.h"
#include "widgets/form_parts.h"
#include "widgets/text_input_filter.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

namespace orvane {

AmountField amountField(const QString& key, const QString& label, const QString& unit,
                        QWidget* parent)
{
    QLineEdit* field = leftToRightField(key, parent);
    field->setAccessibleName(label);
    // Only a hint to input methods; the filter installed next works on the text itself.
    field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    installInputFilters(field, {thousandsSeparatorInputFormatter});
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    row->addWidget(field, 1);
    auto* unitLabel = new QLabel(unit, parent);
    unitLabel->setProperty("orvaneTone", QStringLiteral("variant"));
    row->addWidget(unitLabel);
    return {field, row};
}

} // namespace orvane
