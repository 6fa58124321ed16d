#pragma once

// A button that paints itself: under the pointer or while pressed it draws its tint through
// paintTint(), and it is drawn again as the pointer comes and goes. It takes the focus by Tab and
// by a click.

#include <QAbstractButton>

class QPainter;

namespace orvane {

class HoverButton : public QAbstractButton
{
public:
    explicit HoverButton(QWidget* parent = nullptr);

protected:
    virtual void paintTint(QPainter& painter) = 0;

    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
};

} // namespace orvane
