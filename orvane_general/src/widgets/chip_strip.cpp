#include "widgets/chip_strip.h"
#include "widgets/kit/bare_layout.h"

#include <QHBoxLayout>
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

QScrollArea* scrollingChipRow(const QString& key, const std::vector<QWidget*>& chips, int rowHeight)
{
    auto* area = new QScrollArea;
    area->setObjectName(key);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    keepChipsClearOfScrollBar(area, rowHeight);
    auto* line = new QWidget(area);
    QHBoxLayout* row = bareRow(line, 8);
    for (QWidget* chip : chips) {
        chip->setParent(line);
        row->addWidget(chip, 0, Qt::AlignVCenter);
    }
    row->addStretch(1);
    area->setWidget(line);
    return area;
}

} // namespace orvane
