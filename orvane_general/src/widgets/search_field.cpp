#include "widgets/search_field.h"

#include "widgets/material_icons.h"
#include "widgets/theme_application.h"

#include <QLineEdit>

namespace orvane {

QLineEdit* makeSearchField(const QString& key, const QString& label, QWidget* parent)
{
    auto* field = new QLineEdit(parent);
    field->setObjectName(key);
    field->setPlaceholderText(label);
    field->setAccessibleName(label);
    field->setClearButtonEnabled(true);
    field->addAction(
        materialIcon(QStringLiteral("search"), currentOrvaneTheme().scheme.onSurfaceVariant, 20),
        QLineEdit::LeadingPosition);
    return field;
}

} // namespace orvane
