// The product list against the stand-in server's supermarket: searching after a pause, the
// category browsers at each width, the stock chips, paging to the end, stock adjusted in the form
// showing in the row and in the movements, deleting and deactivating, and exporting to where the
// user chooses.

#include "features/catalog/product_form_page.h"
#include "features/catalog/product_list_fixture.h"
#include "features/catalog/stock_adjust_dialog.h"
#include "features/catalog/stock_badge.h"
#include "features/catalog/stock_movements_sheet.h"
#include "formatting/quantity_format.h"
#include "nav/routes.h"
#include "platform/router/router.h"
#include "router/router_provider.h"
#include "widgets/category_sidebar.h"
#include "widgets/kit/sheet_rows.h"
#include "widgets/paged_list_footer.h"
#include "widgets/row_columns.h"
#include "widgets/signal_colors.h"
#include "widgets/theme_application.h"

#include <QFile>
#include <QPushButton>
#include <QSet>
#include <QTemporaryDir>

namespace orvane {
namespace {

using namespace std::chrono_literals;
using testing::driveUntil;
using testing::processEvents;

// Drives the page as a user would, with typed keys, clicks and modal windows, then compares what
// the page shows with what the list's controller holds. open() builds the window on a signed-in
// program that lasts for the test, so controller state carries over when a test opens more than
// one window. The page's clock moves by clock.advance(), while answers from the server are waited
// for with driveUntil() or awaitSettled(). Reads of items() belong after such a wait, because
// items() is empty while the list loads, and a loop over it would then check nothing.
class ProductListPageTest : public testing::ProductListFixture
{
};

TEST_F(ProductListPageTest, SearchesOncePausedForFourHundredMillisecondsWithTheTextAsTyped)
{
    open(480);
    auto* field = find<QLineEdit>(ProductListPage::kSearchKey);
    ASSERT_NE(field, nullptr);
    field->setFocus();
    // Each key comes 399 ms after the one before, so by the end 3 x 399 = 1197 ms have gone by
    // without a search: the pause is counted from the last key, not the first.
    for (const QString& key : {QStringLiteral("ش"), QStringLiteral("ی"), QStringLiteral("ر")}) {
        testing::typeText(field, key);
        clock.advance(399ms);
        processEvents();
        EXPECT_EQ(list().searchText(), std::nullopt) << "searched before the pause";
    }
    testing::typeText(field, QStringLiteral(" "));
    clock.advance(399ms);
    processEvents();
    EXPECT_EQ(list().searchText(), std::nullopt);
    // 399 + 1 = 400 ms since the space was typed, the exact edge at which the search starts.
    clock.advance(1ms);
    processEvents();
    // Not trimmed: the controller gets the field's text.
    EXPECT_EQ(list().searchText(), QStringLiteral("شیر "));
    awaitSettled();
    ASSERT_FALSE(items().empty());
    for (const Product& product : items())
        EXPECT_TRUE(product.name.contains(QStringLiteral("شیر"))) << product.name.toStdString();

    field->clear();
    clock.advance(400ms);
    processEvents();
    EXPECT_EQ(list().searchText(), std::nullopt);
}

TEST_F(ProductListPageTest, CategoriesAreASidebarOnExpandedWindowsAndChipsOtherwise)
{
    struct Case
    {
        int width;
        bool wide;
    };
    for (const Case c : {Case{400, false}, Case{800, false}, Case{1280, true}}) {
        open(c.width);
        EXPECT_EQ(page->isWide(), c.wide) << c.width;
        EXPECT_EQ(shown(QStringLiteral("product-list-sidebar")), c.wide) << c.width;
        EXPECT_EQ(shown(QStringLiteral("product-list-category-row")), !c.wide) << c.width;
        EXPECT_EQ(shown(ProductListPage::kManageChipKey), !c.wide) << c.width;
        // Empty categories are left out; the dairy root holds products.
        const QString dairy =
            QStringLiteral("product-list-category-%1").arg(categoryNamed(QStringLiteral("لبنیات")));
        EXPECT_TRUE(shown(dairy)) << c.width;
        // The sidebar ends with the manage button, the narrow layout keeps it in the chip row.
        EXPECT_EQ(shown(QStringLiteral("product-list-categories-manage")), c.wide) << c.width;
    }
}

TEST_F(ProductListPageTest, ChipsDrillDownARowPerLevelAndTheSelectedChipGoesBackUp)
{
    open(480);
    const qint64 dairy = categoryNamed(QStringLiteral("لبنیات"));
    const qint64 milk = categoryNamed(QStringLiteral("شیر"));
    const auto chip = [](qint64 id) { return QStringLiteral("product-list-category-%1").arg(id); };
    const QString milkRow = QStringLiteral("product-list-subcategory-row-%1").arg(dairy);

    struct Step
    {
        qint64 tap;
        std::optional<qint64> selected;
        // Selecting milk keeps the row open, because milk is a child of dairy; it closes when
        // dairy itself is let go.
        bool childRow;
    };
    // Root, child, the child again (its parent), the root again (all categories).
    for (const Step step : {Step{dairy, dairy, true}, Step{milk, milk, true},
                            Step{milk, dairy, true}, Step{dairy, std::nullopt, false}}) {
        click(chip(step.tap));
        // The page and the controller are both checked before the wait for the reload, so the
        // selection must reach the controller with the tap itself and not with the answer.
        EXPECT_EQ(page->selectedCategory(), step.selected) << "tapped " << step.tap;
        EXPECT_EQ(list().categoryId(), step.selected) << "tapped " << step.tap;
        EXPECT_EQ(shown(milkRow), step.childRow) << "tapped " << step.tap;
        awaitSettled();
    }
    click(chip(dairy));
    click(chip(milk));
    awaitSettled();
    ASSERT_FALSE(items().empty());
    for (const Product& product : items())
        EXPECT_EQ(product.categoryId, milk) << product.name.toStdString();
    EXPECT_TRUE(find<CatalogChip>(chip(dairy))->isSelected());
    EXPECT_TRUE(find<CatalogChip>(chip(milk))->isSelected());
    EXPECT_FALSE(find<CatalogChip>(QStringLiteral("product-list-category-all"))->isSelected());
}

TEST_F(ProductListPageTest, TheSidebarSelectsAndTheBreadcrumbLeadsBack)
{
    open(1280);
    const qint64 dairy = categoryNamed(QStringLiteral("لبنیات"));
    const qint64 milk = categoryNamed(QStringLiteral("شیر"));
    EXPECT_FALSE(shown(QStringLiteral("product-list-breadcrumb")));

    // A closed root opens by its button without selecting anything.
    const QString dairyEntry = QStringLiteral("product-list-category-%1").arg(dairy);
    click(dairyEntry + QStringLiteral("-toggle"));
    EXPECT_EQ(page->selectedCategory(), std::nullopt);
    // This click needs the toggle before it: click() fails on a hidden button, and a closed root
    // hides its children.
    click(QStringLiteral("product-list-category-%1").arg(milk));
    EXPECT_EQ(list().categoryId(), milk);
    EXPECT_TRUE(shown(QStringLiteral("product-list-breadcrumb")));
    // On the path: always open, its button does nothing.
    EXPECT_FALSE(find<QAbstractButton>(dairyEntry + QStringLiteral("-toggle"))->isEnabled());

    click(QStringLiteral("product-list-crumb-%1").arg(dairy));
    EXPECT_EQ(page->selectedCategory(), dairy);
    EXPECT_EQ(list().categoryId(), dairy);
    // The last crumb is the selection and does nothing.
    click(QStringLiteral("product-list-crumb-%1").arg(dairy));
    EXPECT_EQ(page->selectedCategory(), dairy);
    click(QStringLiteral("product-list-crumb-all"));
    EXPECT_EQ(page->selectedCategory(), std::nullopt);
    EXPECT_FALSE(shown(QStringLiteral("product-list-breadcrumb")));
    awaitSettled();
}

TEST_F(ProductListPageTest, TheSidebarSearchListsMatchesWithTheirParentsOrSaysNoneMatched)
{
    open(1280);
    const qint64 dairy = categoryNamed(QStringLiteral("لبنیات"));
    const qint64 milk = categoryNamed(QStringLiteral("شیر"));
    const qint64 drinks = categoryNamed(QStringLiteral("نوشیدنی"));
    const auto entry = [](qint64 id) { return QStringLiteral("product-list-category-%1").arg(id); };
    // The supermarket has more than eight categories: the sidebar offers its search.
    auto* field = find<QLineEdit>(QStringLiteral("product-list-category-search"));
    ASSERT_NE(field, nullptr);
    ASSERT_TRUE(field->isVisible());
    EXPECT_FALSE(shown(entry(milk))) << "a closed root hides its children";

    field->setFocus();
    testing::typeText(field, QStringLiteral("شير")); // Arabic yeh finds the Persian name
    // No clock.advance() here: the sidebar filters the categories it has at once, unlike the
    // product search with its 400 ms pause.
    processEvents();
    // Dairy does not match by name; it is listed as the parent of milk, while drinks has neither a
    // match nor a matching child.
    EXPECT_TRUE(shown(entry(dairy)));
    EXPECT_TRUE(shown(entry(milk)));
    EXPECT_FALSE(shown(entry(drinks)));
    // During a search the parent is held open to show its match, so its button is disabled as it
    // is on the selected path.
    EXPECT_FALSE(find<QAbstractButton>(entry(dairy) + QStringLiteral("-toggle"))->isEnabled());
    EXPECT_FALSE(shown(CategorySidebar::kNoMatchObjectName));
    EXPECT_TRUE(shown(QStringLiteral("product-list-category-all")));

    field->clear();
    testing::typeText(field, QStringLiteral("قهوه‌ساز"));
    processEvents();
    EXPECT_TRUE(shown(CategorySidebar::kNoMatchObjectName));
    EXPECT_FALSE(shown(entry(dairy)));
    // Searching chose nothing.
    EXPECT_EQ(page->selectedCategory(), std::nullopt);
}

TEST_F(ProductListPageTest, TheRoutesCategoryIsTheFirstSelection)
{
    struct Case
    {
        const char* location;
        std::optional<qint64> category;
    };
    // A value that is not a number, or is empty, counts as no category and does not turn into 0 or
    // an error.
    for (const Case c :
         {Case{"/products?category=12", 12}, Case{"/products", std::nullopt},
          Case{"/products?category=abc", std::nullopt}, Case{"/products?category=", std::nullopt}})
        EXPECT_EQ(ProductListPage::categoryFromLocation(QString::fromUtf8(c.location)), c.category)
            << c.location;

    // A filter left from before is dropped; the route's category is applied after start-up.
    testing::syncAwait(list().filterByStock(ProductStockFilter::out));
    // The id is needed before the page exists, and open() is what usually waits for the
    // categories, so they are loaded by hand first.
    const qint64 milk = [&] {
        testing::syncAwait(categories().reload());
        return categoryNamed(QStringLiteral("شیر"));
    }();
    open(480, milk);
    // Both conditions have to be met together: the list may have settled once already with the old
    // filter or without the category.
    ASSERT_TRUE(driveUntil([&] { return list().categoryId() == milk && !list().stockFilter(); }));
    awaitSettled();
    EXPECT_EQ(page->selectedCategory(), milk);
    for (const Product& product : items())
        EXPECT_EQ(product.categoryId, milk);
    EXPECT_TRUE(
        find<CatalogChip>(QStringLiteral("product-list-category-%1").arg(milk))->isSelected());
}

TEST_F(ProductListPageTest, StockChipsFilterAndTheChosenChipClearsItself)
{
    open(480);
    // The three chips are looked up once and read again after the clicks, which relies on the page
    // updating them in place and not building new ones.
    auto* all = find<CatalogChip>(ProductListPage::kStockAllKey);
    auto* low = find<CatalogChip>(ProductListPage::kStockLowKey);
    auto* out = find<CatalogChip>(ProductListPage::kStockOutKey);
    EXPECT_TRUE(all->isSelected());

    click(ProductListPage::kStockLowKey);
    EXPECT_EQ(list().stockFilter(), ProductStockFilter::low);
    EXPECT_TRUE(low->isSelected());
    EXPECT_FALSE(all->isSelected());
    awaitSettled();
    ASSERT_FALSE(items().empty());
    for (const Product& product : items()) {
        EXPECT_TRUE(product.isLowStock) << product.name.toStdString();
        // Low stock reads as such on the row's badge, in the warning colour.
        if (product.stockQuantity.value_or(0) > 0) {
            // Products at 0 are passed over by the condition, since their badge reads as out of
            // stock, the text checked further down.
            ASSERT_TRUE(rowShows(product.id, stockBadgeKey(product.id)));
            EXPECT_TRUE(badgeText(product.id).startsWith(QStringLiteral("کم‌موجودی · ")))
                << badgeText(product.id).toStdString();
            EXPECT_EQ(
                rowOf(product.id).data(ProductRowDelegate::kStockBadgeColorRole).value<QColor>(),
                stockWarningColor(currentOrvaneTheme()));
        }
    }

    click(ProductListPage::kStockOutKey);
    EXPECT_EQ(list().stockFilter(), ProductStockFilter::out);
    awaitSettled();
    ASSERT_FALSE(items().empty());
    for (const Product& product : items()) {
        // A count below 0 is out of stock as much as 0 is, and an unset one is read as 0.
        EXPECT_LE(product.stockQuantity.value_or(0), 0) << product.name.toStdString();
        EXPECT_EQ(badgeText(product.id), QStringLiteral("ناموجود"));
    }

    click(ProductListPage::kStockOutKey);
    EXPECT_EQ(list().stockFilter(), std::nullopt);
    EXPECT_TRUE(all->isSelected());
    EXPECT_FALSE(out->isSelected());
    awaitSettled();
}

TEST_F(ProductListPageTest, ScrollingPagesToTheEndOfTheList)
{
    open(480);
    // A full page is 20 products. Fewer would mean the list ended on its first page, with nothing
    // left to scroll for.
    ASSERT_EQ(rows().size(), 20u);
    auto* area = listView();
    int pages = 1;
    // The limit of 20 pages ends the loop if hasMore stays true. std::get throws if the list is
    // not loaded, so paging must keep the loaded state while more comes in.
    while (std::get<ProductListLoaded>(listState()).hasMore && pages < 20) {
        const size_t before = items().size();
        // Going to the bottom is what asks for the next page; the wait below is for items to be
        // added, as the scroll itself returns before the answer.
        area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
        ASSERT_TRUE(driveUntil([&] { return items().size() > before; })) << "page " << pages + 1;
        processEvents();
        ++pages;
    }
    EXPECT_GE(pages, 2);
    // A row per product, in the list's order.
    std::vector<QString> expected;
    // Rows are compared with the controller's items as a whole, so a missing, doubled or misplaced
    // row fails.
    for (const Product& product : items())
        expected.push_back(ProductListPage::rowKey(product.id));
    EXPECT_EQ(rows(), expected);
    EXPECT_EQ(find<PagedListFooter>(ProductListPage::kFooterKey)->mode(),
              PagedListFooter::Mode::none);
    // Each product once, in the server's order.
    QSet<qint64> ids;
    for (const Product& product : items())
        ids.insert(product.id);
    EXPECT_EQ(size_t(ids.size()), items().size());
}

TEST_F(ProductListPageTest, AdjustingStockInTheFormShowsInTheRowAndInTheMovements)
{
    open(1280);
    // Takes the first product that tracks stock and has some, returned as a copy because items()
    // hands out a temporary vector. If there is none, the default Product has id 0 and the
    // assertion below stops the test before its quantity is read.
    const auto tracked = [&] {
        for (const Product& product : items())
            if (product.trackStock && product.stockQuantity.value_or(0) > 0)
                return product;
        return Product{};
    }();
    ASSERT_NE(tracked.id, 0);
    const double before = *tracked.stockQuantity;

    // The row's menu only deletes: stock is adjusted and read in the product's form.
    pressRowButton(tracked.id, ProductRowDelegate::kActionsButton);
    // A menu is a window of its own, so it is looked for among the top-level widgets and not under
    // the page's window.
    QMenu* rowMenu = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* menu = qobject_cast<QMenu*>(top); menu && menu->isVisible())
            rowMenu = menu;
    ASSERT_NE(rowMenu, nullptr);
    QStringList entries;
    for (const QAction* action : rowMenu->actions())
        if (!action->isSeparator())
            entries << action->objectName();
    EXPECT_EQ(entries, QStringList{ProductListPage::deleteKey(tracked.id)});
    rowMenu->close();
    processEvents();

    // The form is put in the same window beside the list and not opened by its route, so the row
    // stays visible and its badge can be read after the change.
    auto* form = new ProductFormPage(*program, ProductFormMode::edit, tracked, window.get());
    window->layout()->addWidget(form);
    processEvents(3);
    click(ProductFormPage::kAdjustKey);
    ASSERT_TRUE(driveUntil([&] { return inModal(StockAdjustDialog::kQuantityKey) != nullptr; }));
    auto* quantity = inModal<QLineEdit>(StockAdjustDialog::kQuantityKey);
    // inModal() falls back to a hidden widget when none is visible, so the cost field is found
    // here although it does not show until stock is added.
    auto* cost = inModal<QLineEdit>(StockAdjustDialog::kCostKey);
    auto* note = inModal<QLineEdit>(StockAdjustDialog::kNoteKey);
    EXPECT_EQ(quantity->text(), formatQuantity(before));
    EXPECT_FALSE(cost->isVisible());

    // Persian digits become Latin as they are typed; a sign is refused.
    quantity->selectAll();
    quantity->setFocus();
    // The typed text replaces the selected old figure. The checks that follow need 100 to exceed
    // the stock held before: otherwise no stock would be added, no cost asked for, and the
    // movement would not carry a plus.
    testing::typeText(quantity, QStringLiteral("-۱۰۰"));
    EXPECT_EQ(quantity->text(), QStringLiteral("100"));
    EXPECT_TRUE(cost->isVisible()) << "adding stock asks for its cost";

    // A reason is required for stock that was valued before.
    QTest::mouseClick(inModal<QPushButton>(StockAdjustDialog::kSubmitKey), Qt::LeftButton);
    processEvents();
    ASSERT_NE(modal(), nullptr);
    note->setFocus();
    testing::typeText(note, QStringLiteral("شمارش انبار"));
    QTest::mouseClick(inModal<QPushButton>(StockAdjustDialog::kSubmitKey), Qt::LeftButton);
    ASSERT_TRUE(driveUntil([&] { return modal() == nullptr; })) << "the dialog stayed open";
    awaitSettled();
    // The space after 100 keeps a figure such as 1000 from passing for the new stock.
    ASSERT_TRUE(driveUntil([&] { return badgeText(tracked.id).contains(QStringLiteral("100 ")); }))
        << "the row did not show the new stock";

    click(ProductFormPage::kHistoryKey);
    // The sheet can be open before its movements have come, so waiting for the window alone could
    // read an empty list.
    ASSERT_TRUE(driveUntil([&] {
        auto* sheet = modal() ? modal()->findChild<StockMovementsSheet*>() : nullptr;
        return sheet && !sheet->isLoading();
    }));
    auto* sheet = modal()->findChild<StockMovementsSheet*>();
    ASSERT_FALSE(sheet->movements().empty());
    const StockMovement& newest = sheet->movements().front();
    EXPECT_EQ(newest.type, StockMovementType::adjustment);
    // The movement records the difference, not the new count: from 40 in stock, setting 100 gives
    // +60.
    EXPECT_DOUBLE_EQ(newest.quantity, 100 - before);
    EXPECT_EQ(newest.note, QStringLiteral("شمارش انبار"));
    const QModelIndex row =
        sheet->findChild<PagedListView*>()->indexOfKey(StockMovementsSheet::rowKey(newest.id));
    ASSERT_TRUE(row.isValid());
    const auto face = row.data(SheetRowDelegate::kFaceRole).value<SheetRowFace>();
    ASSERT_FALSE(face.figures.empty());
    EXPECT_EQ(face.figures[0].text, QStringLiteral("+") + formatQuantity(100 - before));
    QTest::keyClick(modal(), Qt::Key_Escape);
    ASSERT_TRUE(driveUntil([&] { return modal() == nullptr; }));
}

TEST_F(ProductListPageTest, ARefusedDeleteOffersDeactivationAndAnUnusedProductGoes)
{
    open(1280);
    // Sold on the demo invoices: the server refuses to delete it. Found by its code.
    auto* search = find<QLineEdit>(ProductListPage::kSearchKey);
    search->setFocus();
    testing::typeText(search, QStringLiteral("M-3001"));
    clock.advance(400ms);
    awaitSettled();
    std::optional<Product> sold;
    for (const Product& product : items())
        if (product.code == QStringLiteral("M-3001"))
            sold = product;
    ASSERT_TRUE(sold.has_value());
    // Deactivation is offered for an active product, as the second refusal below shows, so this
    // has to hold first.
    ASSERT_TRUE(sold->isActive);
    choose(ProductListPage::deleteKey(sold->id));
    ASSERT_TRUE(driveUntil([&] { return inModal(ProductListPage::kDeleteConfirmKey) != nullptr; }));
    // The question mentions stock just for a product that tracks it and has some; a count below 0
    // brings the note as well.
    EXPECT_EQ(inModal(ProductListPage::kDeleteStockNoteKey) != nullptr,
              sold->trackStock && sold->stockQuantity.value_or(0) != 0);
    QTest::mouseClick(inModal<QPushButton>(ProductListPage::kDeleteConfirmKey), Qt::LeftButton);
    ASSERT_TRUE(driveUntil([&] { return inModal(ProductListPage::kDeactivateKey) != nullptr; }));
    // The reload after the change waits on the server; the confirmation comes without it.
    const std::string products = "/api/products";
    // The hold is set before the click, or the reload could be answered before the message is
    // looked at.
    server->answers().hold(products);
    QTest::mouseClick(inModal<QPushButton>(ProductListPage::kDeactivateKey), Qt::LeftButton);
    ASSERT_TRUE(driveUntil([&] { return server->answers().waiting(products) == 1; }));
    processEvents(5);
    EXPECT_EQ(snackText().toStdString(), ProductListPage::kDeactivatedText.toStdString());
    // Holding stops first so that later requests pass, then the one already caught is let go;
    // stopping alone leaves it waiting.
    server->answers().stopHolding(products);
    ASSERT_TRUE(server->answers().releaseOldest(products));
    ASSERT_TRUE(driveUntil([&] { return snackText() == ProductListPage::kDeactivatedText; }));
    awaitSettled();
    ASSERT_TRUE(
        driveUntil([&] { return rowShows(sold->id, ProductListPage::inactiveKey(sold->id)); }));

    // Refused again, now inactive: only "بستن".
    choose(ProductListPage::deleteKey(sold->id));
    ASSERT_TRUE(driveUntil([&] { return inModal(ProductListPage::kDeleteConfirmKey) != nullptr; }));
    QTest::mouseClick(inModal<QPushButton>(ProductListPage::kDeleteConfirmKey), Qt::LeftButton);
    ASSERT_TRUE(driveUntil([&] { return inModal(ProductListPage::kDeleteRefusedKey) != nullptr; }));
    EXPECT_EQ(inModal(ProductListPage::kDeactivateKey), nullptr);
    QTest::mouseClick(inModal<QPushButton>(QStringLiteral("product-delete-refused-close")),
                      Qt::LeftButton);
    ASSERT_TRUE(driveUntil([&] { return modal() == nullptr; }));

    // A product nobody used goes at once; dismissing the question deletes nothing.
    search->clear();
    clock.advance(400ms);
    awaitSettled();
    // A new product that is on no invoice, unlike the one above, so the server has no sale to
    // refuse the deletion for.
    ProductCreate fresh;
    fresh.name = QStringLiteral("کالای آزمایشی");
    fresh.salePrice = 10'000;
    fresh.trackStock = false;
    const Product created = testing::syncAwait(list().createProduct(fresh));
    awaitSettled();
    choose(ProductListPage::deleteKey(created.id));
    ASSERT_TRUE(driveUntil([&] { return modal() != nullptr; }));
    QTest::keyClick(modal(), Qt::Key_Escape);
    ASSERT_TRUE(driveUntil([&] { return modal() == nullptr; }));
    // A deletion started by mistake would need some turns of the event loop to show, so they are
    // given before the row is looked for.
    processEvents(10);
    EXPECT_TRUE(rowOf(created.id).isValid());
    choose(ProductListPage::deleteKey(created.id));
    ASSERT_TRUE(driveUntil([&] { return inModal(ProductListPage::kDeleteConfirmKey) != nullptr; }));
    QTest::mouseClick(inModal<QPushButton>(ProductListPage::kDeleteConfirmKey), Qt::LeftButton);
    ASSERT_TRUE(driveUntil([&] {
        const std::vector<Product> now = items();
        // items() is empty while the list loads, so the product's absence alone would pass too
        // early.
        return !std::holds_alternative<ProductListLoading>(listState()) &&
               std::none_of(now.begin(), now.end(),
                            [&](const Product& p) { return p.id == created.id; });
    }));
    processEvents();
    EXPECT_FALSE(rowOf(created.id).isValid());
}

TEST_F(ProductListPageTest, ExportsToWhereTheUserChoosesAndTellsWhenSaved)
{
    open(1280);
    QTemporaryDir folder;
    click(ProductListPage::kStockLowKey);
    awaitSettled();

    choose(ProductListPage::kExportMenuKey);
    // The page counts as exporting from the choice itself until the dialog has been answered and
    // the file written, which is what shuts out a second run.
    EXPECT_TRUE(page->isExporting());
    EXPECT_EQ(snackText(),
              QStringLiteral("در حال آماده‌سازی فایل اکسل…"));
    ASSERT_TRUE(driveUntil([&] { return saveDialog() != nullptr; }));
    // A second export while one runs is ignored.
    choose(ProductListPage::kExportMenuKey);
    // One request after two choices shows that the second did not get as far as asking where to
    // save.
    ASSERT_EQ(saveRequests.size(), 1u);
    EXPECT_TRUE(saveRequests.front().proposedName.endsWith(QStringLiteral(".xlsx")));
    QFileDialog* dialog = saveDialog();
    const QString target = folder.filePath(QStringLiteral("کالاها.xlsx"));
    // The user goes to the folder and types a name of their own over the one offered.
    dialog->setDirectory(folder.path());
    // The object name belongs to the line edit in Qt's own file dialog; a native system dialog
    // would have no such child.
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(name, nullptr);
    name->setText(QStringLiteral("کالاها.xlsx"));
    // QFileDialog::accept() is protected, so it is called through QDialog, where it is public;
    // being virtual, it still runs the file dialog's version.
    static_cast<QDialog*>(dialog)->accept();
    ASSERT_TRUE(driveUntil([&] { return !page->isExporting(); }));
    EXPECT_EQ(snackText(), ProductListPage::kExportSavedText);
    QFile saved(target);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_GT(saved.size(), 0);

    // Cancelling the dialog leaves no message once the progress is gone.
    clock.advance(5s);
    // Five seconds take the first export's message away; left up, it would fail the check for an
    // empty text at the end.
    processEvents();
    choose(ProductListPage::kExportMenuKey);
    ASSERT_TRUE(driveUntil([&] { return saveDialog() != nullptr; }));
    saveDialog()->reject();
    ASSERT_TRUE(driveUntil([&] { return !page->isExporting(); }));
    processEvents();
    EXPECT_EQ(snackText(), QString());
    EXPECT_EQ(saveRequests.size(), 2u);
}

TEST_F(ProductListPageTest, ExpandedWindowsListProductsAsTableRowsThatOpenOnAClick)
{
    // The tallest card from the two narrow widths, kept across the rounds, so the table case must
    // come last.
    int cardHeight = 0;
    const struct
    {
        int width;
        bool table;
    } cases[] = {{500, false}, {900, false}, {1400, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        open(c.width);
        PagedListView* view = listView();
        ASSERT_NE(view, nullptr);
        ASSERT_FALSE(items().empty());
        const Product first = items().front();
        EXPECT_EQ(view->showsTable(), c.table);
        const QRect row = view->visualRect(rowOf(first.id));
        if (!c.table) {
            cardHeight = std::max(cardHeight, row.height());
            continue;
        }
        ASSERT_NE(view->header(), nullptr);
        QStringList titles;
        for (const RowColumn& column : view->header()->columns())
            if (!column.title.isEmpty())
                titles << column.title;
        EXPECT_EQ(titles, (QStringList{QStringLiteral("نام"), QStringLiteral("کد کالا"),
                                       QStringLiteral("نوع"), QStringLiteral("قیمت فروش"),
                                       QStringLiteral("موجودی")}));
        // The same as a row of at most 60% of a card, in whole numbers: beside a card of 100, a
        // table row may be 60 high.
        EXPECT_LE(row.height() * 5, cardHeight * 3);
        // The content takes the width a column of cards left empty.
        EXPECT_GT(view->width(), ProductListPage::kWideMaxWidth);

        // The row's own buttons still do their part.
        pressRowButton(first.id, ProductRowDelegate::kActionsButton);
        EXPECT_NE(window->findChild<QAction*>(ProductListPage::deleteKey(first.id)), nullptr);
        if (auto* menu = window->findChild<QMenu*>())
            menu->close();
        processEvents();

        // A click elsewhere on the row opens the product.
        const Router& router = *program->read(routerProvider);
        // The row was measured before its button was pressed; as the first row it needs no
        // scrolling, so the place still holds.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, row.center());
        ASSERT_TRUE(driveUntil([&] {
            return router.location() == routes::withId(routes::kProductEdit, first.id);
        })) << router.location().toStdString();
    }
}

} // namespace
} // namespace orvane
