// The texts of a product's purchase history: quantities to four places at most, and each
// purchase's date, invoice number and quantity.

#include "features/purchases/product_purchase_history_sheet.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace orvane {
namespace {

TEST(PurchaseHistoryTextTest, QuantitiesAndSubtitles)
{
    for (const auto& [quantity, text] :
         std::vector<std::pair<double, QString>>{{1.23456, QStringLiteral("1.2346")},
                                                 {2.0, QStringLiteral("2")},
                                                 {2.5, QStringLiteral("2.5")},
                                                 {0.00004, QStringLiteral("0")}})
        EXPECT_EQ(purchaseQuantityText(quantity), text) << quantity;
    ProductPurchase purchase;
    purchase.date = QDateTime(QDate(2024, 3, 20), QTime(0, 0));
    purchase.quantity = 3;
    EXPECT_EQ(purchaseSubtitle(purchase), QStringLiteral("1403/01/01 · تعداد 3"));
    purchase.number = QStringLiteral("P-7");
    EXPECT_EQ(purchaseSubtitle(purchase), QStringLiteral("1403/01/01 · فاکتور P-7 · تعداد 3"));
}

} // namespace
} // namespace orvane
