// The category picking dialog's row on its own: indents, selection marks, counts and elision.

#include "catalog/product_type_text.h"
#include "features/catalog/category_list_rows.h"
#include "features/catalog/category_tree_picker.h"
#include "features/catalog/picker_row.h"
#include "features/catalog/product_categories_parts.h"
#include "features/catalog/product_list_page.h"
#include "features/catalog/product_list_rows.h"
#include "features/catalog/stock_badge.h"
#include "features/catalog/stock_movements_sheet.h"
#include "platform/testing/sync_await.h"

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

// The keys the catalog's rows and their parts are found by name their record after their kind.
TEST(CatalogKeysTest, AKeyIsItsKindAndTheRecordsId)
{
    // The second id, 9000000001, is above the 32-bit limit of 4294967295, so a key built through a
    // 32-bit integer would come out with other digits and fail here.
    const struct
    {
        QString key;
        const char* expected;
    } cases[] = {
        {ProductListPage::rowKey(12), "product-row-12"},
        {ProductListPage::deleteKey(9'000'000'001), "product-delete-9000000001"},
        {stockBadgeKey(7), "stock-badge-7"},
        {StockMovementsSheet::rowKey(3), "stock-movement-3"},
        {CategoryRowDelegate::toggleKey(4), "product-category-toggle-4"},
        {CategoryTreePicker::nodeKey(5), "category-picker-node-5"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.key, QString::fromLatin1(c.expected));
}

// A product's type reads the same on its row as in the forms; a type this program does not know
// yet still says so on the row.
TEST(CatalogKeysTest, AProductsTypeReadsTheSameEverywhere)
{
    // For goods and service the two functions must agree. For the unknown type they part: the row
    // gets a word, while productTypeText gives an empty text.
    const struct
    {
        ProductType type;
        const char16_t* row;
        const char16_t* text;
    } cases[] = {
        {ProductType::goods, u"کالا", u"کالا"},
        {ProductType::service, u"خدمت", u"خدمت"},
        {ProductType::unknown, u"نامشخص", u""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ProductRowDelegate::typeLabel(c.type), QString::fromUtf16(c.row));
        EXPECT_EQ(productTypeText(c.type), QString::fromUtf16(c.text));
    }
}

TEST(PickerRowTest, IndentsByDepthAndMarksTheSelection)
{
    // A count of 0 and no count are different cases: std::nullopt must leave the row without a
    // count label, while 0 must show one that reads "0".
    struct Case
    {
        bool selected;
        int depth;
        std::optional<qint64> count;
    };
    for (const Case c : {Case{false, 0, std::nullopt}, Case{true, 0, 4}, Case{false, 2, 0},
                         Case{true, 3, std::nullopt}}) {
        int taps = 0;
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        auto* leading = new QToolButton;
        auto* row = new PickerRow(
            QStringLiteral("لبنیات"), c.selected, c.depth, leading, [&taps] { ++taps; }, c.count);
        column->addWidget(row);
        window.resize(360, 100);
        window.show();
        // The layout runs once the window is shown and its events are handled. Sizes read before
        // that would not be the final ones.
        testing::processEvents();
        EXPECT_EQ(row->height(), PickerRow::kHeight);
        // The indent is 8 plus 16 for each level: depth 0 gives 8, depth 2 gives 40 and depth 3
        // gives 56. The layout's left margin must be the same number that indent() reports.
        EXPECT_EQ(row->indent(), 8 + 16 * c.depth);
        EXPECT_EQ(row->layout()->contentsMargins().left(), 8 + 16 * c.depth);
        EXPECT_EQ(leading->parentWidget()->width(), PickerRow::kLeadingSlot);
        // findChild also finds hidden children, so an unselected row must not hold the mark at
        // all, not even hidden.
        EXPECT_EQ(row->findChild<QLabel*>(PickerRow::kCheckKey) != nullptr, c.selected);
        auto* count = row->findChild<QLabel*>(PickerRow::kCountKey);
        EXPECT_EQ(count != nullptr, c.count.has_value());
        // EXPECT does not end the test, so a missing label has to be kept from being dereferenced
        // here.
        if (count)
            EXPECT_EQ(count->text(), QString::number(*c.count));
        auto* label = row->findChild<QLabel*>(PickerRow::kLabelKey);
        EXPECT_EQ(label->text(), QStringLiteral("لبنیات"));
        EXPECT_EQ(label->font().weight() >= QFont::DemiBold, c.selected);
        // QTest sends the press and the release to the row itself, and the two together must count
        // as one tap.
        QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(row->width() / 2, row->height() / 2));
        EXPECT_EQ(taps, 1);
    }
}

TEST(PickerRowTest, ALongLabelStaysOnOneLineWithAnEllipsis)
{
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    const QString name = QStringLiteral("شوینده و بهداشتی برای آشپزخانه و حمام و لباسشویی");
    // This row has no leading widget and an empty tap callback, and must still build and lay out.
    auto* row = new PickerRow(name, false, 1, nullptr, {}, 12);
    column->addWidget(row);
    window.resize(220, 100);
    window.show();
    testing::processEvents();
    auto* label = row->findChild<QLabel*>(PickerRow::kLabelKey);
    // The elision replaces the label's text and is not just painted, so the test can read the
    // ellipsis (U+2026) back from text().
    EXPECT_NE(label->text(), name);
    EXPECT_TRUE(label->text().endsWith(QChar(0x2026))) << label->text().toStdString();
    // The same row is widened, not made anew. It must work the text out again from the whole name,
    // as the shortened text has lost its end.
    window.resize(900, 100);
    testing::processEvents();
    EXPECT_EQ(label->text(), name) << "the whole name once there is room";
}

} // namespace
} // namespace orvane
