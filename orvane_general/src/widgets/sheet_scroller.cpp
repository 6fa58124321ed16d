/*
 * Scrolls a widget while reporting that widget's full height as its own preferred one. sizeHint
 * goes through heightForWidth, so both agree for the same width, and the event filter has the
 * hints asked for again when the content's layout changes.
 */
#include "widgets/sheet_scroller.h"

#include <QEvent>

namespace orvane {

SheetScroller::SheetScroller(QWidget* content, QWidget* parent) : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidget(content);
    // setWidget already makes this object filter the content's events; the viewport's are added
    // here.
    viewport()->installEventFilter(this);
}

int SheetScroller::heightForWidth(int width) const
{
    const QWidget* content = widget();
    return content->hasHeightForWidth() ? content->heightForWidth(width)
                                        : content->sizeHint().height();
}

QSize SheetScroller::sizeHint() const
{
    const int width = widget()->sizeHint().width();
    return {width, heightForWidth(width)};
}

bool SheetScroller::eventFilter(QObject* watched, QEvent* event)
{
    // The content changed its height: the modal follows.
    if (event->type() == QEvent::LayoutRequest && (watched == widget() || watched == viewport()))
        updateGeometry();
    return QScrollArea::eventFilter(watched, event);
}

} // namespace orvane
