// The category browsers' shared parts on their own: crumbs, taps and the direction of arrows.

#include "platform/testing/sync_await.h"
#include "widgets/category_breadcrumb.h"
#include "widgets/category_sidebar.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvane {
namespace {

// Builds a breadcrumb for a category three levels deep and clicks its crumbs. Clicks on ancestors
// and on the "all" crumb go to two separate callbacks, while the crumb of the selection itself
// must reach neither.
TEST(CategoryBreadcrumbTest, EveryCrumbButTheLastSelects)
{
    // The third value of a row is the parent's id, so the rows form one chain: 1 is the root, 2
    // lies under 1 and 3 under 2.
    const ProductCategoryTree tree({{1, QStringLiteral("لبنیات"), std::nullopt, 0},
                                    {2, QStringLiteral("شیر"), 1, 3},
                                    {3, QStringLiteral("شیر کم‌چرب"), 2, 1}});
    int all = 0;
    std::vector<qint64> chosen;
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    // Category 3 is selected, which gives the crumbs all, 1, 2 and 3. The last argument is the
    // prefix of the object names looked up below.
    auto* crumbs = new CategoryBreadcrumb(
        tree, 3, [&all] { ++all; }, [&chosen](qint64 id) { chosen.push_back(id); },
        QStringLiteral("product-list"));
    column->addWidget(crumbs);
    window.show();
    testing::processEvents();
    EXPECT_EQ(crumbs->objectName(), QStringLiteral("product-list-breadcrumb"));
    // Finds a crumb by object name but takes only a visible one, so buttons that are hidden or
    // left over after a content change count as absent. Returns nullptr when there is none.
    const auto crumb = [&](const QString& key) {
        for (QAbstractButton* button : crumbs->findChildren<QAbstractButton*>(key))
            if (button->isVisible())
                return button;
        return static_cast<QAbstractButton*>(nullptr);
    };
    // Clicked first, while `chosen` is still empty, so that any call it caused would show up at
    // once.
    QTest::mouseClick(crumb(QStringLiteral("product-list-crumb-3")), Qt::LeftButton);
    EXPECT_TRUE(chosen.empty()) << "the selection's own crumb does nothing";
    QTest::mouseClick(crumb(QStringLiteral("product-list-crumb-1")), Qt::LeftButton);
    QTest::mouseClick(crumb(QStringLiteral("product-list-crumb-2")), Qt::LeftButton);
    QTest::mouseClick(crumb(QStringLiteral("product-list-crumb-all")), Qt::LeftButton);
    // The ids arrive in click order, and the click on the "all" crumb adds none; it raises only
    // its own counter.
    EXPECT_EQ(chosen, (std::vector<qint64>{1, 2}));
    EXPECT_EQ(all, 1);

    // A selection that is not in the tree leaves "همه" alone.
    crumbs->setContent(tree, 99);
    // Lets the rebuilt crumbs settle, since the lookup depends on their visibility.
    testing::processEvents();
    EXPECT_NE(crumb(QStringLiteral("product-list-crumb-all")), nullptr);
    EXPECT_EQ(crumb(QStringLiteral("product-list-crumb-1")), nullptr);
}

// The side an arrow-like glyph points to: its middle row lies further out than its arms.
Qt::Edge pointedEdge(const QImage& image)
{
    // Sums of the x positions, over the drawn pixels near the middle row and over all drawn
    // pixels, to be turned into two averages.
    qreal middle = 0, all = 0;
    int middleCount = 0, allCount = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            // Skips pixels less than half opaque, so the soft edges of the glyph do not shift the
            // averages.
            if (qAlpha(image.pixel(x, y)) < 128)
                continue;
            all += x;
            ++allCount;
            // Doubling y keeps the test in whole numbers. With a height of 20, rows 9, 10 and 11
            // pass as the middle.
            if (std::abs(2 * y - image.height()) <= 2) {
                middle += x;
                ++middleCount;
            }
        }
    EXPECT_GT(middleCount, 0) << "nothing drawn across the middle";
    // A chevron's tip lies on the middle rows. If those average x = 7 and the whole glyph averages
    // 9, the tip is on the left. Equal averages, or an empty middle that has already failed the
    // check above, give the right edge.
    return middleCount && middle / middleCount < all / allCount ? Qt::LeftEdge : Qt::RightEdge;
}

// The breadcrumb's separators and a closed category's open button point along the reading
// direction (left in a right-to-left page), whichever way the page reads and even when the page
// turns after they were made.
TEST(CategoryChevronTest, PointsAlongTheReadingDirection)
{
    const ProductCategoryTree tree(
        {{1, QStringLiteral("لبنیات"), std::nullopt, 0}, {2, QStringLiteral("شیر"), 1, 3}});
    // Runs four cases: each direction, set either before the widgets are made or after they have
    // been shown.
    for (const bool turnLater : {false, true})
        for (const Qt::LayoutDirection direction : {Qt::RightToLeft, Qt::LeftToRight}) {
            SCOPED_TRACE((direction == Qt::RightToLeft ? "right to left" : "left to right") +
                         std::string(turnLater ? ", turned after" : ""));
            const Qt::LayoutDirection other =
                direction == Qt::RightToLeft ? Qt::LeftToRight : Qt::RightToLeft;
            QWidget window;
            // In the turned-later cases the window starts in the opposite direction, so arrows
            // that kept their first image would point the wrong way.
            window.setLayoutDirection(turnLater ? other : direction);
            auto* column = new QVBoxLayout(&window);
            auto* crumbs = new CategoryBreadcrumb(tree, 2, {}, {}, QStringLiteral("chevrons"));
            column->addWidget(crumbs);
            CategorySidebarItem::Look look;
            look.label = QStringLiteral("لبنیات");
            // The arrow under test belongs to a closed category; an open one is not covered here.
            look.open = false;
            auto* item = new CategorySidebarItem(look, {}, [] {});
            column->addWidget(item);
            window.show();
            testing::processEvents();
            if (turnLater) {
                window.setLayoutDirection(direction);
                testing::processEvents();
            }
            const Qt::Edge along = direction == Qt::RightToLeft ? Qt::LeftEdge : Qt::RightEdge;
            int separators = 0;
            for (QLabel* label : crumbs->findChildren<QLabel*>()) {
                // Leaves out the labels that hold text and the hidden ones, so that only
                // separators on display are judged.
                if (label->pixmap().isNull() || label->isHidden())
                    continue;
                ++separators;
                EXPECT_EQ(pointedEdge(label->pixmap().toImage()), along) << "breadcrumb";
            }
            // The trail is all, 1, 2, so three crumbs have two separators between them. The count
            // also keeps the loop from passing because it found nothing to check.
            EXPECT_EQ(separators, 2);
            EXPECT_EQ(pointedEdge(item->toggle()->icon().pixmap(20).toImage()), along) << "sidebar";
        }
}

} // namespace
} // namespace orvane
