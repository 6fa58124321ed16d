#pragma once

// Input filters on a QLineEdit: each edit is mapped, through the filters in order, from the value
// before it and the value after it to what the field shows, caret and selection included.

#include "formatting/text_edit_value.h"

#include <QObject>

#include <functional>
#include <optional>
#include <vector>

class QLineEdit;

namespace orvane {

using InputFilter =
    std::function<TextEditValue(const TextEditValue& oldValue, const TextEditValue& newValue)>;

// Bound to one field and owned by it, as the field's validator: the field never shows, nor
// reports through textChanged, an edit before the filters have had it. Only the user's edits
// (typing, deleting, pasting, cutting, undo) are filtered; text set by the program is shown as
// given.
class TextInputFilter : public QObject
{
    Q_OBJECT

public:
    TextInputFilter(QLineEdit* field, std::vector<InputFilter> filters);

    // What the field shows now, as a filter sees it.
    static TextEditValue valueOf(const QLineEdit& field);
    // Shows `value` in the field: its text, then its caret or selection.
    static void show(QLineEdit& field, const TextEditValue& value);

    TextEditValue apply(const TextEditValue& oldValue, const TextEditValue& newValue) const;

    // Maps an edit of the user's, as the field is about to show it, to what it shows instead.
    void filterEdit(QString& text, int& caret) const;

private:
    void remember();

    QLineEdit* m_field;
    std::vector<InputFilter> m_filters;
    // The value as it stood before the edit being handled.
    TextEditValue m_shown;
    mutable std::optional<TextEditValue> m_selectionToShow;
};

// Installs the filters on the field; the filter object is a child of the field.
TextInputFilter* installInputFilters(QLineEdit* field, std::vector<InputFilter> filters);

// Keeps only the characters `allowed` accepts; the caret and selection stay beside the
// characters they were beside.
InputFilter allowCharacters(std::function<bool(QChar)> allowed);
// "0".."9" only.
InputFilter digitsOnly();
// At most `maxLength` UTF-16 units: an edit that would pass the limit from a full field without a
// selection leaves the field as it was; any other is cut at the limit (a long paste keeps its
// beginning).
InputFilter maxLength(int maxLength);
// Letters become capitals, one unit for one, so offsets keep their meaning.
InputFilter upperCase();

} // namespace orvane
