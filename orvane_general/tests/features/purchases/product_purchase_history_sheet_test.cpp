// A product's purchase history: the sheet against the stand-in server, a seeded purchase and a
// product never bought; its texts, quantities to four places at most and each purchase's date,
// invoice number and quantity.

#include "catalog/product_repository.h"
#include "features/catalog/catalog_forms_fixture.h"
#include "features/purchases/product_purchase_history_sheet.h"
#include "widgets/kit/sheet_rows.h"
#include "widgets/paged_list_view.h"
#include "widgets/theme_application.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace orvane::testing {
namespace {

class ProductPurchaseHistorySheetTest : public CatalogFormsFixture
{
protected:
    // Used to create a product that no purchase refers to, which gives the sheet its empty case.
    ProductListController& list()
    {
        return program->read(productListControllerProvider.notifier());
    }
};

TEST_F(ProductPurchaseHistorySheetTest, ShowsTheSeededPurchaseAndAnEmptyProduct)
{
    // The lambda is called on the spot, so the query can be filled in and passed within one
    // expression.
    const ProductPage milk = syncAwait(program->read(productRepositoryProvider)->listProducts([] {
        ProductListQuery query;
        query.q = QStringLiteral("شیر کم‌چرب");
        return query;
    }()));
    ASSERT_FALSE(milk.data.empty());
    auto* sheet = new ProductPurchaseHistorySheet(*program, milk.data.front());
    show(sheet, 640);
    // The rows arrive asynchronously and may be read only after loading has ended; the events
    // processed next let the view take them in.
    ASSERT_TRUE(driveUntil([&] { return !sheet->isLoading(); }));
    processEvents(3);
    ASSERT_FALSE(sheet->rows().empty());
    const ProductPurchase& first = sheet->rows().front();
    auto* rows = sheet->findChild<PagedListView*>();
    ASSERT_NE(rows, nullptr);
    // Found by the invoice's key and not by position, so the check does not rest on how the view
    // orders its rows.
    const QModelIndex row = rows->indexOfKey(ProductPurchaseHistorySheet::rowKey(first.invoiceId));
    ASSERT_TRUE(row.isValid());
    // The row is painted and has no labels to read, so its texts and figures are taken from the
    // model's face role.
    const auto face = row.data(SheetRowDelegate::kFaceRole).value<SheetRowFace>();
    EXPECT_EQ(face.title, first.supplierName);
    EXPECT_EQ(face.subtitle, purchaseSubtitle(first));
    // The price, and the landed cost beside it, read in the page's ink, not the muted one.
    ASSERT_FALSE(face.figures.empty());
    for (const SheetFigure& figure : face.figures)
        EXPECT_EQ(figure.ink, currentOrvaneTheme().scheme.onSurface) << figure.text.toStdString();
    EXPECT_FALSE(shown(ProductPurchaseHistorySheet::kMoreKey));
    // `first` and `rows` belong to the first sheet, so nothing after this reset uses them.
    window.reset();

    ProductCreate values;
    values.name = QStringLiteral("کالای تازه");
    values.salePrice = 10;
    auto* empty =
        new ProductPurchaseHistorySheet(*program, syncAwait(list().createProduct(values)));
    show(empty, 640);
    ASSERT_TRUE(driveUntil([&] { return !empty->isLoading(); }));
    processEvents(3);
    EXPECT_EQ(labelText(ProductPurchaseHistorySheet::kEmptyKey),
              ProductPurchaseHistorySheet::kEmptyText);
}

TEST(PurchaseHistoryTextTest, QuantitiesAndSubtitles)
{
    // Rounding is at the fourth place and trailing zeros go: 1.23456 becomes 1.2346, 2.5 is not
    // padded, and 0.00004 rounds to 0.0000 and reads "0".
    for (const auto& [quantity, text] :
         std::vector<std::pair<double, QString>>{{1.23456, QStringLiteral("1.2346")},
                                                 {2.0, QStringLiteral("2")},
                                                 {2.5, QStringLiteral("2.5")},
                                                 {0.00004, QStringLiteral("0")}})
        EXPECT_EQ(purchaseQuantityText(quantity), text) << quantity;
    ProductPurchase purchase;
    // 20 March 2024 is the first day of the Persian year 1403, so a conversion one day early would
    // show up as 1402/12/29.
    purchase.date = QDateTime(QDate(2024, 3, 20), QTime(0, 0));
    purchase.quantity = 3;
    // While no number is set, its part is left out together with its separator.
    EXPECT_EQ(purchaseSubtitle(purchase), QStringLiteral("1403/01/01 · تعداد 3"));
    purchase.number = QStringLiteral("P-7");
    EXPECT_EQ(purchaseSubtitle(purchase), QStringLiteral("1403/01/01 · فاکتور P-7 · تعداد 3"));
}

} // namespace
} // namespace orvane::testing
