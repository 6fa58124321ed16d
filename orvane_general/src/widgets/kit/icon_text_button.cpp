/*
 * Adds an icon to a keyedButton(), which sets the key, variant and cursor. The icon's colour is
 * settled at this call, so following a theme change takes a new icon.
 */
#include "widgets/kit/icon_text_button.h"

#include "widgets/kit/form_controls.h"
#include "widgets/material_icons.h"

#include <QPushButton>

namespace orvane {

QPushButton* iconTextButton(const QString& text, const QString& key, const QString& variant,
                            const QString& icon, const QColor& iconColor, QWidget* parent)
{
    QPushButton* button = keyedButton(text, key, variant, parent);
    button->setIcon(materialIcon(icon, iconColor, 18));
    return button;
}

} // namespace orvane
