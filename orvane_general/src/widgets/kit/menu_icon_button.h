#pragma once

// A list page's or a tool row's icon button that may drop a menu: the app bar's icon action
// without the arrow Qt draws beside a button with a menu, which the icon already says.

#include <QString>

class QToolButton;
class QWidget;

namespace orvane {

QToolButton* menuIconButton(const QString& icon, const QString& tooltip, const QString& key,
                            QWidget* parent);

} // namespace orvane
