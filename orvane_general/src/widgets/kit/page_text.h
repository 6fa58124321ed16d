#pragma once

// The pages' text blocks: a label in a type role and colour of the theme, wrapped to its column.

#include "widgets/theme_application.h"

#include <QColor>
#include <QString>

class QLabel;

namespace orvane {

// A wrapped label in `role` and `color`; demi-bold when asked.
QLabel* wrappedText(const QString& text, TextRole role, const QColor& color, bool bold = false);

} // namespace orvane
