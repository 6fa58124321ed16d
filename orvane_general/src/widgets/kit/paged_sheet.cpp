/*
 * Opens a sheet around the widget that the caller's factory builds, and resumes the awaiting
 * coroutine without passing on any result.
 */
#include "widgets/kit/paged_sheet.h"

#include "platform/ui/modal.h"

namespace orvane {

QCoro::Task<> showPagedSheet(QWidget* anchor, int maxWidth, std::function<QWidget*()> make)
{
    SheetOptions options;
    options.maxWidth = maxWidth;
    options.heightFactor = 0.7;
    co_await showSheet<bool>(
        anchor, [make = std::move(make)](ModalCloser<bool>) -> QWidget* { return make(); },
        options);
}

} // namespace orvane
