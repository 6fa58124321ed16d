#pragma once

// A drop-down field in the look of the text fields: a flat Material arrow at its end instead of
// the style's bevelled button, and a pop-up list whose rows follow the theme (height, padding,
// the selected and hovered fills), which the combo box's own menu delegate ignores.

#include <QComboBox>

namespace orvane {

class OrvaneDropDown : public QComboBox
{
    Q_OBJECT

public:
    static constexpr int kArrowSize = 24;
    static constexpr int kRowHeight = 40;

    explicit OrvaneDropDown(QWidget* parent = nullptr);

    void showPopup() override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace orvane
