/*
 * Shrinks a picture size to given bounds, never enlarging it.
 */
#include "api/picture_fit.h"

#include <algorithm>

namespace orvane {

QSize fittedPictureSize(QSize size, QSize bounds)
{
    if (size.width() <= bounds.width() && size.height() <= bounds.height())
        return size;
    const QSize scaled = size.scaled(bounds, Qt::KeepAspectRatio);
    // 1000 x 2 into 100 x 100 scales to 100 x 0; the short side becomes 1.
    return {std::max(1, scaled.width()), std::max(1, scaled.height())};
}

} // namespace orvane
