#pragma once

// A count in a small pill at the top outer corner of an icon button (the bell's unread
// announcements, the purchases inbox). Mouse presses go through to the button.

#include <QColor>
#include <QLabel>

namespace orvane {

class IconCountBadge : public QLabel
{
public:
    IconCountBadge(const QString& text, QColor fill, QColor ink, QWidget* button);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    // Sizes it to its text and moves it to the button's top corner on the side the reading runs
    // towards; called again whenever the button or the text changes.
    void place();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_fill;
    QColor m_ink;
};

} // namespace orvane
