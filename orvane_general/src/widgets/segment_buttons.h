#pragma once

// A choice of a few exclusive buttons in a row (a segmented choice): the chosen one filled in the
// tonal style, the others outlined, so only what is chosen looks chosen.

#include <QIcon>
#include <QString>

#include <functional>
#include <vector>

class QPushButton;
class QWidget;

namespace orvane {

struct SegmentChoice
{
    QString key;
    QString label;
    QIcon icon;
};

// Makes `button` a segment: checkable, filled while it is checked and outlined otherwise,
// following every change of its check however it comes (a click, setChecked, or its exclusive
// group unchecking it).
void makeSegment(QPushButton* button);

// A row named `key` of `choices` as equal segments of one exclusive group, which narrow with the
// row rather than push it wider; a click calls `clicked` with the segment's index. The buttons,
// in order, go to `buttons` when given.
QWidget* segmentRow(const QString& key, const std::vector<SegmentChoice>& choices,
                    std::function<void(int index)> clicked,
                    std::vector<QPushButton*>* buttons = nullptr, QWidget* parent = nullptr);

} // namespace orvane
