#pragma once

// The texts of a party's page and its tabs: the kit's page text at a weight, wrapped to its column
// only when asked.

#include "widgets/theme_application.h"

#include <QColor>
#include <QFont>
#include <QString>

class QLabel;
class QWidget;

namespace orvane {

QLabel* partyPageText(const QString& text, TextRole role, const QColor& color, QWidget* parent,
                      QFont::Weight weight = QFont::Normal, bool wraps = false);

} // namespace orvane
