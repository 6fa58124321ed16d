/*
 * Sizes a scroll area by its content, with the frame added on both sides. A layout request from
 * the content makes the surrounding layout ask for these sizes again.
 */
#include "widgets/kit/fitting_scroll_area.h"

#include <QEvent>

#include <algorithm>

namespace orvane {

bool FittingScrollArea::hasHeightForWidth() const
{
    return widget() != nullptr;
}

int FittingScrollArea::heightForWidth(int width) const
{
    const QWidget* content = widget();
    if (!content)
        return -1;
    // At a width of 300 with a frame of 1, the content is measured at 298; the clamp stops a very
    // narrow area from giving a negative width.
    const int inner = std::max(0, width - 2 * frameWidth());
    const int height = content->hasHeightForWidth() ? content->heightForWidth(inner)
                                                    : content->sizeHint().height();
    return height + 2 * frameWidth();
}

QSize FittingScrollArea::sizeHint() const
{
    const QWidget* content = widget();
    if (!content)
        return QScrollArea::sizeHint();
    const QSize inner = content->sizeHint();
    return {inner.width() + 2 * frameWidth(), inner.height() + 2 * frameWidth()};
}

QSize FittingScrollArea::minimumSizeHint() const
{
    // A zero minimum lets the layout make the area shorter than its content, which then scrolls.
    return {0, 0};
}

bool FittingScrollArea::eventFilter(QObject* watched, QEvent* event)
{
    // A line shown or hidden inside changes how tall the dialog wants to be.
    if (watched == widget() && event->type() == QEvent::LayoutRequest)
        updateGeometry();
    // QScrollArea follows its content's size in its own filter, so the event has to reach it too.
    return QScrollArea::eventFilter(watched, event);
}

} // namespace orvane
