// A row of chips that scrolls sideways: Tab brings each chip it reaches into sight, in either
// direction. A filter's chips report the value clicked and show the one selected.

#include "widgets/chip_strip.h"
#include "widgets/kit/filter_chips.h"

#include <QApplication>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace orvane {
namespace {

// Focus walks along eight chips in a window only 300 wide, so later chips have to be scrolled to.
// Each direction gets a fresh window and row, so no scroll position carries over.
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
            // StrongFocus includes Tab focus, so the walk doesn't depend on a platform's default
            // for buttons.
            chip->setFocusPolicy(Qt::StrongFocus);
            chips.push_back(chip);
        }
        QScrollArea* row = scrollingChipRow(QStringLiteral("chips"), chips, 40);
        column->addWidget(row);
        window.resize(300, 120);
        window.show();
        QApplication::setActiveWindow(&window);
        // Keyboard focus needs an active window: until then QApplication::focusWidget() may be
        // null, and the key presses below are sent to whatever it returns.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        chips.front()->setFocus(Qt::TabFocusReason);
        for (size_t i = 1; i < chips.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            // Stops at the first chip out of order, since the next Tab starts from whichever
            // widget has the focus.
            ASSERT_EQ(QApplication::focusWidget(), chips[i]);
            QApplication::processEvents();
            // Measured in the viewport, so a chip scrolled off the left has a negative x. The
            // whole chip must fit: in a viewport 280 wide, one at x 230 and 90 wide reaches 319
            // and fails.
            const QRect shown(chips[i]->mapTo(row->viewport(), QPoint(0, 0)), chips[i]->size());
            EXPECT_TRUE(row->viewport()->rect().contains(shown))
                << "chip " << i + 1 << " at " << shown.x() << " of " << row->viewport()->width();
        }
    }
}

// The values run 0, 1, 2 and serve as indexes, both into the names below and into the row of
// chips.
enum class Shade { light, dark, grey };

QString shadeName(Shade shade)
{
    // Kept in the order of the enumerators, one name for each, because the value itself is the
    // index.
    const char* names[] = {"light", "dark", "grey"};
    return QString::fromLatin1(names[int(shade)]);
}

TEST(FilterChipsTest, AClickReportsItsValueAndOnlyTheChosenChipIsSelected)
{
    for (const bool withAll : {true, false}) {
        SCOPED_TRACE(withAll ? "with an all chip" : "without");
        QWidget page;
        std::vector<QWidget*> row = {new QWidget(&page)};
        // The click callback captures this by reference, so it is declared before the chips and
        // outlives them.
        std::vector<std::optional<Shade>> clicked;
        FilterChips<Shade> chips;
        std::optional<FilterChips<Shade>::AllChip> all;
        if (withAll)
            all = FilterChips<Shade>::AllChip{QStringLiteral("همه"), QStringLiteral("shade-all")};
        chips.build(
            row, &page, all, {Shade::light, Shade::dark, Shade::grey},
            [](Shade shade) { return shadeName(shade).toUpper(); },
            [](Shade shade) { return QStringLiteral("shade-") + shadeName(shade); },
            [&](std::optional<Shade> shade) { clicked.push_back(shade); },
            [](Shade shade) {
                return shade == Shade::grey ? QStringLiteral("palette") : QString();
            });
        for (QWidget* chip : row)
            chip->setParent(&page);

        // The chips follow what was in the row already, in their order.
        ASSERT_EQ(row.size(), size_t(withAll ? 5 : 4));
        // Index of the light chip. With the all chip the row is earlier widget, all, light, dark,
        // grey, so grey is at 2 + 2 = 4; without it grey is at 1 + 2 = 3.
        const size_t first = withAll ? 2 : 1;
        auto* allChip = withAll ? qobject_cast<CatalogChip*>(row[1]) : nullptr;
        if (withAll) {
            ASSERT_NE(allChip, nullptr);
            EXPECT_EQ(allChip->objectName(), QStringLiteral("shade-all"));
            EXPECT_EQ(allChip->text(), QStringLiteral("همه"));
        }
        for (const Shade shade : {Shade::light, Shade::dark, Shade::grey}) {
            auto* chip = qobject_cast<CatalogChip*>(row[first + size_t(shade)]);
            ASSERT_NE(chip, nullptr);
            EXPECT_EQ(chip->objectName(), QStringLiteral("shade-") + shadeName(shade));
            EXPECT_EQ(chip->text(), shadeName(shade).toUpper());
            chip->click();
        }
        if (allChip)
            allChip->click();
        // One entry for each click, in click order; the all chip was clicked last and reports an
        // empty optional.
        std::vector<std::optional<Shade>> expected = {Shade::light, Shade::dark, Shade::grey};
        if (withAll)
            expected.push_back(std::nullopt);
        EXPECT_EQ(clicked, expected);

        // Going from dark to grey also shows that a new choice clears the one before.
        const std::optional<Shade> choices[] = {std::nullopt, Shade::dark, Shade::grey};
        for (const std::optional<Shade>& choice : choices) {
            chips.select(choice);
            if (allChip)
                EXPECT_EQ(allChip->isSelected(), !choice);
            // An empty optional equals no shade, so for that choice every shade chip must be
            // unselected.
            for (const Shade shade : {Shade::light, Shade::dark, Shade::grey})
                EXPECT_EQ(qobject_cast<CatalogChip*>(row[first + size_t(shade)])->isSelected(),
                          choice == shade)
                    << shadeName(shade).toStdString();
        }
    }
}

} // namespace
} // namespace orvane
