#pragma once

// The search fields of pages, pickers and dialogs look and read alike.

#include <QString>

class QLineEdit;
class QToolButton;
class QWidget;

namespace orvane {

// A search field keyed `key`: `label` as its placeholder and accessible name, the search icon at
// the start edge and the clear button at the end.
QLineEdit* makeSearchField(const QString& key, const QString& label, QWidget* parent);

// The clear button of a list's search field, to stand beside it in place of the field's own,
// which the pointer alone reaches: a Tab stop keyed `key`, shown while the field holds text, that
// empties it and gives it the focus back. Esc in the field empties it too while it holds text;
// an empty field leaves Esc to the page.
QToolButton* searchClearButton(QLineEdit* field, const QString& key, QWidget* parent);

} // namespace orvane
