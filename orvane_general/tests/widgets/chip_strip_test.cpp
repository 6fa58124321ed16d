// A row of chips that scrolls sideways: Tab brings each chip it reaches into sight, in either
// direction.

#include "widgets/chip_strip.h"

#include <QApplication>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <vector>

namespace orvane {
namespace {

TEST(ChipStripTest, TabBringsEachChipIntoSightInEitherDirection)
{
    for (const Qt::LayoutDirection direction : {Qt::RightToLeft, Qt::LeftToRight}) {
        SCOPED_TRACE(direction == Qt::RightToLeft ? "right to left" : "left to right");
        QWidget window;
        window.setLayoutDirection(direction);
        auto* column = new QVBoxLayout(&window);
        std::vector<QWidget*> chips;
        for (int i = 0; i < 8; ++i) {
            auto* chip = new QPushButton(QStringLiteral("وضعیت شماره %1").arg(i + 1));
            chip->setFocusPolicy(Qt::StrongFocus);
            chips.push_back(chip);
        }
        QScrollArea* row = scrollingChipRow(QStringLiteral("chips"), chips, 40);
        column->addWidget(row);
        window.resize(300, 120);
        window.show();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        chips.front()->setFocus(Qt::TabFocusReason);
        for (size_t i = 1; i < chips.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            ASSERT_EQ(QApplication::focusWidget(), chips[i]);
            QApplication::processEvents();
            const QRect shown(chips[i]->mapTo(row->viewport(), QPoint(0, 0)), chips[i]->size());
            EXPECT_TRUE(row->viewport()->rect().contains(shown))
                << "chip " << i + 1 << " at " << shown.x() << " of " << row->viewport()->width();
        }
    }
}

} // namespace
} // namespace orvane
