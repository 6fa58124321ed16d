/*
 * Makes wrapping labels that never interpret their text; the themed overload builds on the plain
 * one.
 */
#include "widgets/kit/plain_label.h"

#include <QLabel>

namespace orvane {

QLabel* plainLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    // QLabel's default format guesses, so text that looks like HTML would be rendered as markup.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

QLabel* plainLabel(const QString& text, TextRole role, Ink ink, QWidget* parent)
{
    QLabel* label = plainLabel(text, parent);
    label->setFont(currentOrvaneTheme().font(role));
    if (ink == Ink::muted)
        label->setProperty("orvaneTone", QStringLiteral("variant"));
    return label;
}

} // namespace orvane
