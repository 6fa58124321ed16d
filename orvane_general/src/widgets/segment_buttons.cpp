/*
 * Builds rows of exclusive, checkable push buttons whose look follows their check. makeSegment
 * ties a button's toggled signal to showCheck, which stores the variant as a property and has the
 * style read it; segmentRow makes the buttons, groups them and reports clicks by index.
 */
#include "widgets/segment_buttons.h"
#include "widgets/kit/bare_layout.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QPushButton>
#include <QStyle>

namespace orvane {
namespace {

// The theme's rules pick the look by the variant: the style sheet is applied again for the new one.
void showCheck(QPushButton* button)
{
    const QString variant =
        button->isChecked() ? QStringLiteral("tonal") : QStringLiteral("outlined");
    // A button without the property yields an empty string, which matches neither variant, so its
    // first call does style it.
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
    // toggled reports changes only, so the starting look is set by hand.
    showCheck(button);
    QObject::connect(button, &QPushButton::toggled, button, [button] { showCheck(button); });
}

QWidget* segmentRow(const QString& key, const std::vector<SegmentChoice>& choices,
                    std::function<void(int index)> clicked, std::vector<QPushButton*>* buttons,
                    QWidget* parent)
{
    auto* row = new QWidget(parent);
    row->setObjectName(key);
    QHBoxLayout* layout = bareRow(row, 0);
    auto* group = new QButtonGroup(row);
    group->setExclusive(true);
    for (std::size_t i = 0; i < choices.size(); ++i) {
        auto* button = new QPushButton(choices[i].label, row);
        button->setObjectName(choices[i].key);
        button->setIcon(choices[i].icon);
        button->setMinimumHeight(40);
        // The width hint is ignored, so a long label cannot widen the row; with equal stretch, the
        // segments share its width evenly.
        button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        makeSegment(button);
        group->addButton(button);
        layout->addWidget(button, 1);
        // clicked is not emitted by setChecked, so choosing a segment in code calls nothing back,
        // while a click on the segment already chosen does.
        QObject::connect(button, &QPushButton::clicked, row,
                         [clicked, index = int(i)] { clicked(index); });
        if (buttons)
            buttons->push_back(button);
    }
    return row;
}

} // namespace orvane
