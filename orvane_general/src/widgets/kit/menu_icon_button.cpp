/*
 * Takes an iconActionButton() and hides its menu indicator, removing the picture and also its
 * width so that no gap stays beside the icon.
 */
#include "widgets/kit/menu_icon_button.h"

#include "widgets/kit/detail_page.h"

#include <QToolButton>

namespace orvane {

QToolButton* menuIconButton(const QString& icon, const QString& tooltip, const QString& key,
                            QWidget* parent)
{
    QToolButton* button = iconActionButton(icon, tooltip, key, parent);
    button->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0; }"));
    return button;
}

} // namespace orvane
