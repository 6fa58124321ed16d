#pragma once

#include <QSize>

namespace orvane {

// `size` scaled down, proportions kept, to fit within `bounds`; never a side under one pixel, so
// a long, thin picture keeps its short side. A size that already fits is kept as it is.
QSize fittedPictureSize(QSize size, QSize bounds);

} // namespace orvane
