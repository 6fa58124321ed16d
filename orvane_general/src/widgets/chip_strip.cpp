#include "widgets/chip_strip.h"
#include "widgets/kit/bare_layout.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>

namespace orvane {
namespace {

constexpr int kBarHeight = 4;
constexpr int kBarGap = 4;

// Scrolls a chip of the row that took the focus into sight: whole, moving the chips towards the
// right when it is cut at the left and the other way round.
void reveal(QScrollArea* area, QWidget* chip)
{
    QWidget* viewport = area->viewport();
    const QRect shown(chip->mapTo(viewport, QPoint(0, 0)), chip->size());
    int right = 0;
    if (shown.left() < 0)
        right = -shown.left();
    else if (shown.right() >= viewport->width())
        right = viewport->width() - 1 - shown.right();
    if (right == 0)
        return;
    // Under right to left the bar's value counts from the right end of the row.
    QScrollBar* bar = area->horizontalScrollBar();
    bar->setValue(bar->value() + (area->isRightToLeft() ? right : -right));
}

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
    // Tab and the arrows bring the chip they reach into sight. QScrollArea does this for Tab by
    // its left-to-right reckoning, which under right to left scrolls the wrong way and leaves the
    // focused chip, and its ring, outside the row; the focus reaches the chip before that runs,
    // which then finds the chip in sight and leaves it.
    QObject::connect(qApp, &QApplication::focusChanged, area, [area](QWidget*, QWidget* now) {
        if (now && area->widget() && area->widget()->isAncestorOf(now))
            reveal(area, now);
    });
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
