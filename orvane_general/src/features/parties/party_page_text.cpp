/*
 * Makes a label from the kit's wrapped text, then sets its wrapping and parent, and changes the
 * font only for a weight other than normal.
 */
#include "features/parties/party_page_text.h"

#include "widgets/kit/page_text.h"

#include <QLabel>

namespace orvane {

QLabel* partyPageText(const QString& text, TextRole role, const QColor& color, QWidget* parent,
                      QFont::Weight weight, bool wraps)
{
    QLabel* label = wrappedText(text, role, color);
    label->setWordWrap(wraps);
    label->setParent(parent);
    if (weight != QFont::Normal) {
        QFont font = label->font();
        font.setWeight(weight);
        label->setFont(font);
    }
    return label;
}

} // namespace orvane
