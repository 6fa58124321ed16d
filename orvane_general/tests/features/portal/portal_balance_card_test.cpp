// The customer's balance card: its amount keeps to the page's start edge whatever it holds.

#include "features/portal/portal_balance_card.h"
#include "widgets/theme_application.h"

#include <QApplication>
#include <QImage>
#include <QLabel>

#include <algorithm>

#include <gtest/gtest.h>

namespace orvane {
namespace {

// The leftmost and rightmost columns holding anything but the background.
std::pair<int, int> inkColumns(const QImage& image)
{
    // The top left pixel is taken for the background, so nothing may be drawn in that corner. An
    // image of one colour gives {width, -1}, a right below its left, which the caller reads as
    // nothing drawn.
    const QRgb background = image.pixel(0, 0);
    int left = image.width();
    int right = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != background) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    return {left, right};
}

TEST(PortalBalanceCardTest, TheAmountStartsAtThePagesRightEdgeEvenWhenItIsALoneZero)
{
    QGuiApplication::setLayoutDirection(Qt::RightToLeft);
    // The zero is the telling case: a single narrow digit shows at once on which side the text is
    // set, while 5,000 checks a longer amount.
    for (const PortalBalance& balance : {PortalBalance{0, PortalBalanceDirection::settled},
                                         PortalBalance{5'000, PortalBalanceDirection::partyOwes}}) {
        SCOPED_TRACE(int(balance.direction));
        PortalBalanceCard card(balance, CurrencyUnit::rial);
        card.resize(480, card.sizeHint().height());
        card.show();
        QApplication::processEvents();
        auto* amount = card.findChild<QLabel*>(PortalBalanceCard::kAmountKey);
        ASSERT_NE(amount, nullptr);
        // The label must span most of the 480 pixel card, or its halves would say little about the
        // page's edge. In a label 400 wide, the ink must begin beyond column 200.
        ASSERT_GT(amount->width(), 300);
        const auto [left, right] = inkColumns(amount->grab().toImage());
        ASSERT_GE(right, left) << "nothing drawn";
        EXPECT_GT(left, amount->width() / 2) << "drawn from " << left << " to " << right;
    }
}

} // namespace
} // namespace orvane
