// Wrapped right-to-left text in a label, at every width of a range: the end of each line is drawn
// inside the label, not cut at its left edge.

#include "platform/ui/wrapped_labels.h"

#include "platform/testing/sync_await.h"

#include <QApplication>
#include <QFont>
#include <QImage>
#include <QLabel>

#include <gtest/gtest.h>

namespace orvane {
namespace {

using testing::processEvents;

const QString kRule = QStringLiteral(
    "• رعایت شرایط هر سایت و فشار نیاوردن به آن با شماست. سایت‌ها ممکن است "
    "درخواست‌ها را رد کنند یا آدرس اینترنت شما را مسدود کنند و اوروان "
    "مسئول این مسدودی نیست.");

// The widths, among those tried, at which ink reaches the label's left column: a line cut there.
std::vector<int> widthsCutAtTheLeft(QLabel& label)
{
    std::vector<int> cut;
    for (int width = 300; width <= 600; width += 3) {
        label.resize(width, label.heightForWidth(width));
        processEvents();
        const QImage image = label.grab().toImage();
        const QRgb background = label.palette().color(QPalette::Window).rgb();
        for (int y = 0; y < image.height(); ++y)
            if (image.pixel(0, y) != background) {
                cut.push_back(width);
                break;
            }
    }
    return cut;
}

QLabel* wrappedRule(QWidget* parent)
{
    auto* label = new QLabel(kRule, parent);
    QFont font = label->font();
    font.setPixelSize(14);
    label->setFont(font);
    label->setWordWrap(true);
    label->setAutoFillBackground(true);
    return label;
}

TEST(WrappedLabelsTest, EveryLineEndsInsideTheLabelAtAnyWidth)
{
    wrappedLabelsKeepTheirLineEnds(*qApp);
    QWidget window;
    window.setLayoutDirection(Qt::RightToLeft);
    QLabel* label = wrappedRule(&window);
    window.show();
    processEvents();
    EXPECT_EQ(widthsCutAtTheLeft(*label), std::vector<int>{});

    // A style sheet polished again (a change of theme) resets the margins: the room comes back.
    window.setStyleSheet(QStringLiteral("QLabel { padding: 0 2px; }"));
    processEvents();
    EXPECT_EQ(widthsCutAtTheLeft(*label), std::vector<int>{});

    // A larger font keeps room for its larger space.
    QFont larger = label->font();
    larger.setPixelSize(22);
    label->setFont(larger);
    EXPECT_EQ(widthsCutAtTheLeft(*label), std::vector<int>{});
}

TEST(WrappedLabelsTest, ALabelThatDoesNotWrapKeepsItsMargins)
{
    wrappedLabelsKeepTheirLineEnds(*qApp);
    QWidget window;
    auto* label = new QLabel(QStringLiteral("جمع"), &window);
    window.show();
    processEvents();
    EXPECT_EQ(label->contentsMargins(), QMargins());
}

} // namespace
} // namespace orvane
