// The product list from the program's root against the stand-in server: signed in, the
// supermarket chosen, "/products" searched, narrowed to a category and to low stock, paged to its
// end, a product's stock adjusted in its form and read back in its movements, and the catalog
// exported to a file the user chose in the save dialog.

#include "app/app_root.h"
#include "auth/auth_controller.h"
#include "auth/auth_providers.h"
#include "catalog/catalog_providers.h"
#include "catalog/category_controller.h"
#include "catalog/product_list_controller.h"
#include "features/auth/login_page.h"
#include "features/catalog/product_form_page.h"
#include "features/catalog/product_list_page.h"
#include "features/catalog/product_list_rows.h"
#include "features/catalog/stock_adjust_dialog.h"
#include "features/catalog/stock_movements_sheet.h"
#include "nav/routes.h"
#include "platform/router/router.h"
#include "platform/testing/sync_await.h"
#include "platform/ui/detached.h"
#include "platform/ui/file_dialogs.h"
#include "router/router_provider.h"
#include "support/local_scope.h"
#include "support/program_fixture.h"
#include "support/typing.h"
#include "widgets/orvane_sub_page_app_bar.h"
#include "widgets/paged_list_view.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace orvane {
namespace {

using testing::driveUntil;
using testing::processEvents;

// Walks one signed-in session through the real widgets and checks each step against the state of
// the product list controller, read through the program's providers. The fixture swaps in a
// save-location chooser that notes the proposed name and then opens the real file dialog. The
// steps lean on each other: filters are cleared before paging, the product to adjust comes from
// the items paged in, and the list page found at the start must still be there for the export.
const QString kCatalogMarket = QStringLiteral("سوپرمارکت برادران رضایی");

class CatalogFlowTest : public testing::ProgramFixture
{
protected:
    // The chooser is handed to the base before proposedNames exists, which works because its body
    // runs only when called. It returns the task of chooseSaveFile instead of awaiting it, so it
    // is no coroutine and its captured this is not needed once it has returned.
    CatalogFlowTest()
        : ProgramFixture({catalogSaveLocationChooserProvider.overrideWithValue(
              // The save dialog of the file-dialogs layer, over the program's window, as the
              // program opens it.
              CatalogSaveLocationChooser(
                  [this](CatalogSaveRequest request) -> QCoro::Task<std::optional<QString>> {
                      proposedNames.push_back(request.proposedName);
                      return chooseSaveFile(
                          m_root.get(),
                          SaveFileRequest{request.title, QStringLiteral("فایل اکسل (*.xlsx)"),
                                          request.proposedName, request.extension});
                  }))})
    {
    }

    ProductListState listState() { return program().read(productListControllerProvider); }
    std::vector<Product> items()
    {
        // The state is a copy, kept in a local because get_if points into it. Any state but loaded
        // gives an empty vector, so an empty answer alone does not prove an empty list.
        const ProductListState state = listState();
        const auto* loaded = std::get_if<ProductListLoaded>(&state);
        return loaded ? loaded->items.toVector() : std::vector<Product>{};
    }
    void awaitLoaded()
    {
        // Passes at once if the list is still loaded from before, so a step that changes a filter
        // also waits for the controller to hold that filter. A failed assertion here leaves only
        // this helper, and the test goes on.
        ASSERT_TRUE(
            driveUntil([&] { return std::holds_alternative<ProductListLoaded>(listState()); }));
        processEvents(5);
    }

    // A row's menu is made when its button is pressed: its entries end in the product's id.
    void choose(const QString& key)
    {
        // An action already made is used as it is. Otherwise a key ending in "-42", say, gives the
        // id 42, whose row menu is opened so that the action comes to exist, and the lookup is
        // repeated.
        auto* action = m_root->findChild<QAction*>(key);
        static const QRegularExpression rowEntry(QStringLiteral("-(\\d+)$"));
        if (const QRegularExpressionMatch match = rowEntry.match(key);
            !action && match.hasMatch()) {
            openRowButton(match.captured(1).toLongLong(), ProductRowDelegate::kActionsButton);
            action = m_root->findChild<QAction*>(key);
        }
        ASSERT_NE(action, nullptr) << key.toStdString();
        // trigger() runs the action without a click on the menu, so an open menu stays open and
        // would lie over the next step unless closed here. An action whose parent is no menu
        // leaves nothing to close.
        auto* menu = qobject_cast<QMenu*>(action->parent());
        action->trigger();
        if (menu)
            menu->close();
        processEvents();
    }
    // The product's row is scrolled into view and its button clicked where it is drawn.
    void openRowButton(qint64 id, const QString& which)
    {
        auto* list = visible<PagedListView>(ProductListPage::kListKey);
        ASSERT_NE(list, nullptr);
        // The row's buttons are painted by a delegate and are no widgets, so the click goes to the
        // viewport at the rectangle the list reports. That rectangle is asked for after scrolling,
        // since scrolling moves it.
        const QModelIndex row = list->indexOfKey(ProductListPage::rowKey(id));
        ASSERT_TRUE(row.isValid()) << "no row for product " << id;
        list->scrollTo(row);
        processEvents();
        const QRect button = list->buttonRect(row, which);
        ASSERT_TRUE(list->viewport()->rect().contains(button));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, button.center());
        processEvents();
    }
    static QFileDialog* saveDialog()
    {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<QFileDialog*>(widget); dialog && dialog->isVisible())
                return dialog;
        return nullptr;
    }

    void signInToTheMarket()
    {
        signInTo(kCatalogMarket, QString::fromUtf8(standin::kDemoMobile),
                 QString::fromUtf8(standin::kDemoPassword));
    }

    std::vector<QString> proposedNames;
};

TEST_F(CatalogFlowTest, BrowsingAdjustingAndExportingTheCatalog)
{
    signInToTheMarket();
    router().go(QStringLiteral("/products"));
    awaitLocation(QStringLiteral("/products"));
    // Used again at the export, so the product form in between has to open over this page and not
    // replace it.
    auto* page = qobject_cast<ProductListPage*>(router().currentPage());
    ASSERT_NE(page, nullptr);
    awaitLoaded();
    ASSERT_TRUE(page->isWide());

    // Search.
    auto* search = visible<QLineEdit>(ProductListPage::kSearchKey);
    search->setFocus();
    testing::typeText(search, QStringLiteral("شیر"));
    letPass(ProductListPage::kSearchDelay);
    // The loaded state alone would not do: the unfiltered list is loaded already and stays so
    // until the delayed search starts. The text has to have reached the controller as well.
    ASSERT_TRUE(driveUntil(
        [&] {
            const auto& text =
                program().read(productListControllerProvider.notifier()).searchText();
            return text == QStringLiteral("شیر") &&
                   std::holds_alternative<ProductListLoaded>(listState());
        },
        10000));
    processEvents(5);
    const size_t matching = items().size();
    ASSERT_GT(matching, 0u);

    // A category from the sidebar: the milk under dairy.
    qint64 dairy = 0, milk = 0;
    // Ids come from the server, so they are looked up by name. The milk category has the same name
    // as the search text but is a separate filter.
    for (const ProductCategory& category : program().read(productCategoryControllerProvider)) {
        if (category.name == QStringLiteral("لبنیات"))
            dairy = category.id;
        if (category.name == QStringLiteral("شیر"))
            milk = category.id;
    }
    click(QStringLiteral("product-list-category-%1").arg(dairy));
    click(QStringLiteral("product-list-category-%1").arg(milk));
    awaitLoaded();
    // The wait before this can end on the dairy result, so the chosen id is checked together with
    // the loaded state before the products are compared.
    ASSERT_TRUE(driveUntil([&] {
        return program().read(productListControllerProvider.notifier()).categoryId() == milk &&
               std::holds_alternative<ProductListLoaded>(listState());
    }));
    for (const Product& product : items())
        EXPECT_EQ(product.categoryId, milk);

    // Low stock.
    click(ProductListPage::kStockLowKey);
    ASSERT_TRUE(driveUntil([&] {
        return program().read(productListControllerProvider.notifier()).stockFilter() &&
               std::holds_alternative<ProductListLoaded>(listState());
    }));
    // Without this check an empty result would pass the loop below unseen.
    ASSERT_FALSE(items().empty());
    for (const Product& product : items())
        EXPECT_TRUE(product.isLowStock) << product.name.toStdString();

    // Every filter off again, then page to the end.
    click(ProductListPage::kStockLowKey);
    click(QStringLiteral("product-list-category-all"));
    search->clear();
    letPass(ProductListPage::kSearchDelay);
    // All three filters must be gone and at least 20 products loaded, so that a result still
    // narrowed by one of them is not taken for the full list.
    ASSERT_TRUE(driveUntil(
        [&] {
            ProductListController& list = program().read(productListControllerProvider.notifier());
            return !list.searchText() && !list.categoryId() && !list.stockFilter() &&
                   std::holds_alternative<ProductListLoaded>(listState()) && items().size() >= 20;
        },
        10000));
    processEvents(5);
    auto* area = visible<PagedListView>(ProductListPage::kListKey);
    for (int turn = 0; turn < 20 && std::get<ProductListLoaded>(listState()).hasMore; ++turn) {
        // Counted before scrolling, because reaching the bottom is what asks for the next page.
        // From 20 items the wait ends at 21 or more; a page that adds nothing fails the test.
        const size_t before = items().size();
        area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
        ASSERT_TRUE(driveUntil([&] { return items().size() > before; }));
        processEvents(3);
    }
    // The loop also stops after 20 turns, so this tells a list read to its end from one cut off by
    // that limit.
    EXPECT_FALSE(std::get<ProductListLoaded>(listState()).hasMore);
    EXPECT_GT(items().size(), 20u);
    EXPECT_EQ(area->model()->rowCount(), int(items().size())) << "a row per product";

    // Adjust the stock of a product that holds some, then read it in its movements.
    Product tracked;
    // Takes the first match only, relying on a default Product having the id 0. The stock must be
    // above zero so that the adjustment below differs from a plain addition.
    for (const Product& product : items())
        if (product.trackStock && product.stockQuantity.value_or(0) > 0 && !tracked.id)
            tracked = product;
    ASSERT_NE(tracked.id, 0);
    // From its form, opened by the row's edit button over the list.
    openRowButton(tracked.id, ProductRowDelegate::kEditButton);
    awaitLocation(routes::withId(routes::kProductEdit, tracked.id));
    // The window manager's part, which the offscreen platform leaves out: the window is active,
    // so the pressed button takes the focus.
    m_root->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_root.get()));
    click(ProductFormPage::kAdjustKey);
    ASSERT_TRUE(driveUntil([] { return modal() != nullptr; }));
    auto* quantity = modal()->findChild<QLineEdit*>(StockAdjustDialog::kQuantityKey);
    quantity->selectAll();
    quantity->setFocus();
    // The Persian digit must be read as 2, and as the counted stock, not as an amount to add: a
    // product holding 5 should end at 2, not 7.
    testing::typeText(quantity, QStringLiteral("۲"));
    auto* note = modal()->findChild<QLineEdit*>(StockAdjustDialog::kNoteKey);
    note->setFocus();
    testing::typeText(note, QStringLiteral("شمارش پایان ماه"));
    QTest::mouseClick(modal()->findChild<QPushButton*>(StockAdjustDialog::kSubmitKey),
                      Qt::LeftButton);
    ASSERT_TRUE(driveUntil([] { return modal() == nullptr; }));
    awaitLoaded();
    // The focus goes back to the adjust button, remade with the new stock, not to the shell.
    m_root->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_root.get()));
    EXPECT_TRUE(driveUntil([] {
        QWidget* focused = QApplication::focusWidget();
        return focused && focused->objectName() == ProductFormPage::kAdjustKey;
    })) << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className()
                                        : "no focus");

    click(ProductFormPage::kHistoryKey);
    StockMovementsSheet* sheet = nullptr;
    ASSERT_TRUE(driveUntil(
        [&] {
            // Looked up anew on each pass, since the modal may not be open yet; the pointer from
            // the last pass is the one used afterwards.
            sheet = modal() ? modal()->findChild<StockMovementsSheet*>() : nullptr;
            return sheet && !sheet->isLoading();
        },
        10000));
    ASSERT_FALSE(sheet->movements().empty());
    // The newest movement comes first, so the front one is the adjustment just made.
    EXPECT_EQ(sheet->movements().front().type, StockMovementType::adjustment);
    EXPECT_DOUBLE_EQ(sheet->movements().front().quantityAfter, 2);
    EXPECT_EQ(sheet->movements().front().note, QStringLiteral("شمارش پایان ماه"));
    QTest::keyClick(modal(), Qt::Key_Escape);
    ASSERT_TRUE(driveUntil([] { return modal() == nullptr; }));
    click(OrvaneSubPageAppBar::kBackObjectName);
    awaitLocation(QStringLiteral("/products"));

    // Export, saved where the user chose.
    QTemporaryDir folder;
    choose(ProductListPage::kExportMenuKey);
    ASSERT_TRUE(driveUntil([] { return saveDialog() != nullptr; }));
    ASSERT_EQ(proposedNames.size(), 1u);
    EXPECT_EQ(proposedNames.front(), QStringLiteral("products-export.xlsx"));
    QFileDialog* dialog = saveDialog();
    dialog->setDirectory(folder.path());
    // This is the object name of the name field in Qt's own widget dialog; a native dialog would
    // have no such child.
    dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))
        ->setText(QStringLiteral("کالاها.xlsx"));
    // QFileDialog declares accept() protected, while QDialog has it public. The call through the
    // base is virtual, so the file dialog's own handling still runs.
    static_cast<QDialog*>(dialog)->accept();
    ASSERT_TRUE(driveUntil([&] { return !page->isExporting(); }));
    QFile saved(folder.filePath(QStringLiteral("کالاها.xlsx")));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_GT(saved.size(), 0);
}

} // namespace
} // namespace orvane
