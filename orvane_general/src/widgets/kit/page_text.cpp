/*
 * Makes a parentless wrapping label with its font from the current theme. Font and colour are set
 * once, the colour through the label's palette.
 */
#include "widgets/kit/page_text.h"

#include <QLabel>

namespace orvane {

QLabel* wrappedText(const QString& text, TextRole role, const QColor& color, bool bold)
{
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    QFont font = currentOrvaneTheme().font(role);
    if (bold)
        font.setWeight(QFont::DemiBold);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

} // namespace orvane
