#pragma once

#include <QScrollArea>

namespace orvane {

// A dialog's scrolling body, as tall as its content at the width it is given while the window
// has room; the modal shortens it on a low window and it scrolls. Wrapped texts grow it on a
// narrow window instead of pushing the fields under its lower edge.
class FittingScrollArea final : public QScrollArea
{
public:
    using QScrollArea::QScrollArea;

    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace orvane
