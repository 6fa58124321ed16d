#pragma once

// The content of a sheet or dialog, scrolling when the window is shorter than it. It asks for its
// content's whole height, so the modal is sized to it and grows with it.

#include <QScrollArea>

namespace orvane {

class SheetScroller final : public QScrollArea
{
    Q_OBJECT

public:
    explicit SheetScroller(QWidget* content, QWidget* parent = nullptr);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace orvane
