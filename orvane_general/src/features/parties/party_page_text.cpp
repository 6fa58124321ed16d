#include "features/parties/party_page_text.h"

#include <QLabel>

namespace orvane {

QLabel* partyPageText(const QString& text, TextRole role, const QColor& color, QWidget* parent,
                      QFont::Weight weight)
{
    auto* label = new QLabel(text, parent);
    QFont font = currentOrvaneTheme().font(role);
    if (weight != QFont::Normal)
        font.setWeight(weight);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

} // namespace orvane
