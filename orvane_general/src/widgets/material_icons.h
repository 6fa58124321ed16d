#pragma once

// The few Material icons the shared widgets need, drawn in one colour at any size.

#include <QColor>
#include <QIcon>
#include <QString>

namespace orvane {

// "brightness_auto_outlined", "light_mode_outlined", "dark_mode_outlined" and "check"; an
// unknown name gives an empty icon.
QIcon materialIcon(const QString& name, const QColor& color, int size = 24);

} // namespace orvane
