#pragma once

// Material icons by name, drawn in one colour at any size.

#include <QColor>
#include <QIcon>
#include <QString>

namespace orvane {

// Any Material icon by its name ("search", "error_outline", "calendar_today_outlined", …); an
// unknown name gives an empty icon.
QIcon materialIcon(const QString& name, const QColor& color, int size = 24);

} // namespace orvane
