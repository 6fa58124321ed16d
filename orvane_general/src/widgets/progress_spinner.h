#pragma once

// An indeterminate circular progress indicator in the theme's primary colour. It turns only
// while visible, so a hidden spinner costs nothing.

#include <QBasicTimer>
#include <QWidget>

namespace orvane {

class ProgressSpinner : public QWidget
{
    Q_OBJECT

public:
    explicit ProgressSpinner(int diameter = 36, QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    int m_diameter;
    int m_angle = 0;
    QBasicTimer m_timer;
};

} // namespace orvane
