#include "widgets/segment_buttons.h"

#include <QPushButton>
#include <QStyle>

namespace orvane {
namespace {

// The theme's rules pick the look by the variant: the style sheet is applied again for the new one.
void showCheck(QPushButton* button)
{
    const QString variant =
        button->isChecked() ? QStringLiteral("tonal") : QStringLiteral("outlined");
    if (button->property("orvaneVariant").toString() == variant)
        return;
    button->setProperty("orvaneVariant", variant);
    button->style()->unpolish(button);
    button->style()->polish(button);
    button->update();
}

} // namespace

void makeSegment(QPushButton* button)
{
    button->setCheckable(true);
    showCheck(button);
    QObject::connect(button, &QPushButton::toggled, button, [button] { showCheck(button); });
}

} // namespace orvane
