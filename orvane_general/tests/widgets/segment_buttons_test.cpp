/*
 * Clicks through three segments in one button group and reads back the style property each
 * carries. The group, exclusive by default in Qt, unchecks the former choice, and the property has
 * to follow the checked state.
 */
#include "widgets/segment_buttons.h"

#include <QButtonGroup>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

namespace orvane {
namespace {

TEST(SegmentButtonsTest, OnlyTheChosenSegmentIsFilled)
{
    QWidget holder;
    QButtonGroup group(&holder);
    std::vector<QPushButton*> segments;
    for (int i = 0; i < 3; ++i) {
        auto* segment = new QPushButton(QString::number(i), &holder);
        makeSegment(segment);
        group.addButton(segment, i);
        segments.push_back(segment);
    }
    holder.show();
    const auto filled = [&] {
        std::vector<int> shown;
        for (int i = 0; i < 3; ++i)
            if (segments[i]->property("orvaneVariant").toString() == QStringLiteral("tonal"))
                shown.push_back(i);
        return shown;
    };
    EXPECT_TRUE(segments[0]->isCheckable());
    // An exclusive group may start with nothing checked; it only prevents unchecking the last
    // choice by a click.
    EXPECT_EQ(filled(), std::vector<int>{}) << "nothing chosen yet";
    QTest::mouseClick(segments[1], Qt::LeftButton);
    EXPECT_EQ(filled(), std::vector<int>{1});
    QTest::mouseClick(segments[2], Qt::LeftButton);
    EXPECT_EQ(filled(), std::vector<int>{2});
    // Set from code, without a click, so the fill must follow the checked state and not the mouse.
    segments[0]->setChecked(true);
    EXPECT_EQ(filled(), std::vector<int>{0});
    for (QPushButton* segment : segments)
        if (!segment->isChecked())
            EXPECT_EQ(segment->property("orvaneVariant").toString(), QStringLiteral("outlined"));
}

} // namespace
} // namespace orvane
