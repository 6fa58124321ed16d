#pragma once

// The amount field of the money dialogs: digits left to right in the right-to-left page, grouped
// by thousands as they are typed, with the currency unit after the field.

#include <QString>

class QHBoxLayout;
class QLineEdit;
class QWidget;

namespace orvane {

struct AmountField
{
    QLineEdit* field;
    QHBoxLayout* row; // the field, then its unit
};

AmountField amountField(const QString& key, const QString& label, const QString& unit,
                        QWidget* parent);

} // namespace orvane
