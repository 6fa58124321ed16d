#include "widgets/chip_strip.h"

#include <QScrollArea>
#include <QScrollBar>

namespace orvane {
namespace {

constexpr int kBarHeight = 4;
constexpr int kBarGap = 4;

} // namespace

void keepChipsClearOfScrollBar(QScrollArea* area, int rowHeight)
{
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    area->setStyleSheet(QStringLiteral("QScrollBar:horizontal { height: %1px; }").arg(kBarHeight));
    QScrollBar* bar = area->horizontalScrollBar();
    const auto fit = [area, bar, rowHeight] {
        area->setFixedHeight(rowHeight + (bar->maximum() > 0 ? kBarHeight + kBarGap : 0));
    };
    QObject::connect(bar, &QScrollBar::rangeChanged, area, fit);
    fit();
}

} // namespace orvane
