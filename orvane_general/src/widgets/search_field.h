#pragma once

// The search fields of pages, pickers and dialogs look and read alike.

#include <QString>

class QLineEdit;
class QWidget;

namespace orvane {

// A search field keyed `key`: `label` as its placeholder and accessible name, the search icon at
// the start edge and the clear button at the end.
QLineEdit* makeSearchField(const QString& key, const QString& label, QWidget* parent);

} // namespace orvane
