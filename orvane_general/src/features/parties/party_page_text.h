#pragma once

// The texts of a party's page and its tabs: a label in a type role of the theme, at a weight, in
// a colour.

#include "widgets/theme_application.h"

#include <QColor>
#include <QFont>
#include <QString>

class QLabel;
class QWidget;

namespace orvane {

QLabel* partyPageText(const QString& text, TextRole role, const QColor& color, QWidget* parent,
                      QFont::Weight weight = QFont::Normal);

} // namespace orvane
