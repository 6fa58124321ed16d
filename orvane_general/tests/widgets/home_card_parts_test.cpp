// The parts every home card is built of: the error card that names what failed and retries it,
// and the skeleton shown while a card loads.

#include "widgets/home_card_parts.h"

#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

namespace orvane {
namespace {

QStringList textsUnder(const QWidget* root)
{
    QStringList texts;
    for (const QLabel* label : root->findChildren<QLabel*>()) {
        if (const auto* cut = qobject_cast<const ElidedLabel*>(label))
            texts << cut->fullText();
        else
            texts << label->text();
    }
    return texts;
}

void tap(QWidget* widget)
{
    ASSERT_NE(widget, nullptr);
    widget->show();
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

TEST(HomeCardStatesTest, errorCardNamesItsTitleAndRetries)
{
    int retries = 0;
    HomeCardError card(QStringLiteral("روند فروش"), [&] { ++retries; });
    card.show();
    EXPECT_TRUE(textsUnder(&card).contains(QStringLiteral("روند فروش در دسترس نیست")));
    tap(card.findChild<QWidget*>(HomeCardError::kRetryKey));
    EXPECT_EQ(retries, 1);
    HomeCardSkeleton skeleton;
    EXPECT_EQ(skeleton.height(), 112);
    EXPECT_EQ(skeleton.accessibleName(), QStringLiteral("در حال بارگذاری"));
}

} // namespace
} // namespace orvane
