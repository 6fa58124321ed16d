// The catalog's screens from the program's root against the stand-in server: categories made,
// nested, moved to the top and deleted on "/products/categories"; a product created on
// "/products/new" with barcodes and opening stock, then edited to no category and no purchase
// price, which the server stores as nulls; its purchase history read over two pages. A new user's
// road from the list's add action back to the list.

#include "api/api_providers.h"
#include "api/api_request.h"
#include "app/app_root.h"
#include "auth/auth_controller.h"
#include "auth/auth_providers.h"
#include "catalog/catalog_exception.h"
#include "catalog/catalog_providers.h"
#include "catalog/category_controller.h"
#include "catalog/product_repository.h"
#include "features/auth/login_page.h"
#include "features/catalog/category_tree_picker.h"
#include "features/catalog/product_categories_page.h"
#include "features/catalog/product_category_dialog.h"
#include "features/catalog/product_form_page.h"
#include "features/catalog/product_list_page.h"
#include "features/purchases/product_purchase_history_sheet.h"
#include "formatting/formatting_providers.h"
#include "invoicing/invoice_labels.h"
#include "nav/routes.h"
#include "platform/router/router.h"
#include "platform/testing/sync_await.h"
#include "platform/ui/detached.h"
#include "router/router_provider.h"
#include "support/list_rows.h"
#include "support/local_scope.h"
#include "support/program_fixture.h"
#include "support/typing.h"
#include "widgets/barcode_fields.h"
#include "widgets/orvane_sub_page_app_bar.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace orvane {
namespace {

using testing::driveUntil;
using testing::processEvents;

// The program supplies the save dialog; nothing here saves a file.
CatalogSaveLocationChooser noSaveLocation()
{
    // Answers with no location. The lambda is a coroutine but captures nothing, so no captured
    // state has to outlive the call.
    return CatalogSaveLocationChooser(
        [](CatalogSaveRequest) -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; });
}

// The tests act through the screens but check through two other ways: categories in the
// controller's state, and products through the repository. A screen that merely looks right is
// therefore not enough to pass.
class CatalogScreensFlowTest : public testing::ProgramFixture
{
protected:
    CatalogScreensFlowTest()
        : ProgramFixture({catalogSaveLocationChooserProvider.overrideWithValue(noSaveLocation())})
    {
    }

    ProductCategoryController& categories()
    {
        return program().read(productCategoryControllerProvider.notifier());
    }
    std::optional<ProductCategory> categoryNamed(const QString& name)
    {
        // Searches what the controller holds now and asks the server nothing, so a check of stored
        // data needs a reload first. The first match wins, so the names used in the tests must not
        // be in the demo data already. The result is a copy and does not follow later changes.
        for (const ProductCategory& category : categories().state())
            if (category.name == name)
                return category;
        return std::nullopt;
    }
    std::shared_ptr<ProductRepository> products()
    {
        return program().read(productRepositoryProvider);
    }

    // Opens "بیشتر" unless it is open already.
    void openMore()
    {
        auto* more = visible<QAbstractButton>(ProductFormPage::kMoreKey);
        ASSERT_NE(more, nullptr);
        // The button is a toggle: a click while the section is open would close it and hide the
        // fields the caller is about to fill.
        if (!more->isChecked())
            click(ProductFormPage::kMoreKey);
    }
    void submitCategoryDialog(const QString& name)
    {
        type(ProductCategoryDialog::kNameKey, name);
        click(ProductCategoryDialog::kSubmitKey);
        // Waits until no modal is left, so a dialog kept open by a refused name fails here and not
        // in some later step.
        ASSERT_TRUE(driveUntil([&] { return !modalOpen(); }));
        processEvents(5);
    }

    void signInToTheMarket()
    {
        signInTo(QString::fromUtf8(standin::kDemoMarket), QString::fromUtf8(standin::kDemoMobile),
                 QString::fromUtf8(standin::kDemoPassword));
    }

    // Issued purchase invoices of one unit of the product each, through the general API.
    void purchase(qint64 productId, int count)
    {
        const std::shared_ptr<HubApiClient> api = program().read(generalApiClientProvider);
        const HttpResponse suppliers = testing::syncAwait(
            sendApi(api,
                    apiRequest("GET", QStringLiteral("/api/parties"),
                               {{QStringLiteral("type"), QStringLiteral("supplier")}}),
                    &CatalogException::fromFailure));
        // Any supplier will do, so the first is taken. at() throws when a key is missing or the
        // list is empty, which fails the test at this point and not with a bad party id later.
        const qint64 supplier = suppliers.data->at("data").at(0).at("id").get<qint64>();
        for (int i = 0; i < count; ++i) {
            Json body = Json::object();
            body["type"] = "purchase";
            body["party_id"] = supplier;
            body["date"] = "2025-06-01";
            // The price grows with the loop, so 21 invoices carry 1000 to 1020 and no two of them
            // are alike.
            body["lines"] = Json::array({Json{{"product_id", productId},
                                              {"quantity", 1},
                                              {"unit_price", 1000 + i},
                                              {"discount", 0}}});
            const HttpResponse draft = testing::syncAwait(sendApi(
                api, apiRequest("POST", QStringLiteral("/api/invoices"), {}, std::move(body)),
                &CatalogException::fromFailure));
            // An invoice is posted first and issued by a second request, which needs the id from
            // the first answer.
            const qint64 id = draft.data->at("data").at("id").get<qint64>();
            testing::syncAwait(
                sendApi(api, apiRequest("POST", QStringLiteral("/api/invoices/%1/issue").arg(id)),
                        &CatalogException::fromFailure));
        }
    }
};

TEST_F(CatalogScreensFlowTest, CategoriesAndAProductFromCreationToItsPurchaseHistory)
{
    signInToTheMarket();
    router().go(QStringLiteral("/products/categories"));
    awaitLocation(QStringLiteral("/products/categories"));
    // The categories must have arrived before one is added and looked up by name.
    ASSERT_TRUE(driveUntil([&] { return !categories().state().empty(); }));

    // A root and a child under it.
    click(ProductCategoriesPage::kAddRootKey);
    submitCategoryDialog(QStringLiteral("لوازم تحریر"));
    const std::optional<ProductCategory> root = categoryNamed(QStringLiteral("لوازم تحریر"));
    ASSERT_TRUE(root);
    EXPECT_EQ(root->parentId, std::nullopt);
    // Selecting the root's row comes first, because the add-child action works on the selected
    // category.
    ASSERT_TRUE(testing::clickShownRow(QStringLiteral("product-category-row-%1").arg(root->id)));
    processEvents();
    click(QStringLiteral("product-category-action-addChild"));
    submitCategoryDialog(QStringLiteral("دفتر"));
    std::optional<ProductCategory> child = categoryNamed(QStringLiteral("دفتر"));
    ASSERT_TRUE(child);
    EXPECT_EQ(child->parentId, root->id);

    // Moved to the top: the dialog sends a null parent.
    click(QStringLiteral("product-category-action-move"));
    // No row was clicked since the child was made, so the move has to apply to the new child as
    // the selected category. Had it applied to the root, the child would keep its parent and the
    // check below would fail.
    auto* parent = visible<QComboBox>(ProductCategoryDialog::kParentKey);
    ASSERT_NE(parent, nullptr);
    parent->setCurrentIndex(0);
    // setCurrentIndex does not send activated, which Qt keeps for a choice made by the user, so
    // the test sends it itself. Index 0 is the choice for no parent.
    emit parent->activated(0);
    click(ProductCategoryDialog::kSubmitKey);
    ASSERT_TRUE(driveUntil([&] { return !modalOpen(); }));
    // Fetches the tree again, so the null parent checked next is what the server stored and not
    // just what the dialog left in the controller.
    testing::syncAwait(categories().reload());
    child = categoryNamed(QStringLiteral("دفتر"));
    ASSERT_TRUE(child);
    EXPECT_EQ(child->parentId, std::nullopt);

    // Deleted.
    ASSERT_TRUE(testing::clickShownRow(QStringLiteral("product-category-row-%1").arg(child->id)));
    processEvents();
    click(QStringLiteral("product-category-action-delete"));
    click(ProductCategoriesPage::kConfirmDeleteKey);
    ASSERT_TRUE(driveUntil([&] { return !categoryNamed(QStringLiteral("دفتر")); }));

    // A product with two barcodes, opening stock and the new category.
    router().go(QStringLiteral("/products"));
    awaitLocation(QStringLiteral("/products"));
    // Pushed over the list and not opened with go, so that the form has a page below it to end on.
    // The push's task is left to run on its own while the test fills the form.
    runDetached(router().push(QStringLiteral("/products/new")));
    awaitLocation(QStringLiteral("/products/new"));
    type(ProductFormPage::kNameKey, QStringLiteral("دفتر ۶۰ برگ"));
    auto* kind = visible<QComboBox>(ProductFormPage::kTypeKey);
    ASSERT_NE(kind, nullptr);
    // Index 0 is goods. It is chosen before the opening quantity is typed, because the stock
    // section is shown for goods and not for a service.
    kind->setCurrentIndex(0);
    emit kind->activated(0);
    type(ProductFormPage::kSalePriceKey, QStringLiteral("۴۵۰۰۰"));
    type(ProductFormPage::kOpeningQuantityKey, QStringLiteral("12"));
    openMore();
    // One code is typed in Persian digits and one in Latin; Enter adds each to the list and leaves
    // the field ready for the next.
    for (const QString& code : {QStringLiteral("۹۹۰۰۱۱"), QStringLiteral("990022")}) {
        type(BarcodeListField::kFieldKey, code);
        QTest::keyClick(visible<QLineEdit>(BarcodeListField::kFieldKey), Qt::Key_Return);
    }
    click(ProductFormPage::kCategoryKey);
    // The picker's rows may come later than the picker itself, so the row is awaited before it is
    // clicked.
    ASSERT_TRUE(
        driveUntil([&] { return bool(testing::shownRow(CategoryTreePicker::nodeKey(root->id))); }));
    ASSERT_TRUE(testing::clickShownRow(CategoryTreePicker::nodeKey(root->id)));
    processEvents();
    ASSERT_TRUE(driveUntil([&] { return !modalOpen(); }));
    type(ProductFormPage::kPurchasePriceKey, QStringLiteral("30000"));
    click(ProductFormPage::kSubmitKey);
    awaitLocation(QStringLiteral("/products"));

    // Searched in Latin digits although it was typed in Persian ones, so the product is found only
    // if the form turned the digits before saving.
    const std::optional<Product> made =
        testing::syncAwait(products()->findByBarcode(QStringLiteral("990011")));
    ASSERT_TRUE(made);
    EXPECT_EQ(made->name, QStringLiteral("دفتر ۶۰ برگ"));
    EXPECT_EQ(made->barcodes, (QStringList{QStringLiteral("990011"), QStringLiteral("990022")}));
    EXPECT_EQ(made->categoryId, root->id);
    // Typed in the business's display unit.
    const MoneyFormatter money = program().read(moneyFormatterProvider);
    // The expected amounts go through the same formatter the business uses, since the stored unit
    // can differ from the one typed in. Comparing with a bare 45000 would tie the test to one
    // unit.
    EXPECT_EQ(made->salePrice, money.parseInput(QStringLiteral("45000")));
    EXPECT_EQ(made->purchasePrice, money.parseInput(QStringLiteral("30000")));
    EXPECT_TRUE(made->trackStock);
    EXPECT_EQ(made->stockQuantity, 12.0);

    // Edited to no category and no purchase price: the server holds nulls.
    runDetached(
        router().push(routes::withId(routes::kProductEdit, made->id), QVariant::fromValue(*made)));
    ASSERT_TRUE(driveUntil([&] { return visible<QWidget>(ProductFormPage::kCardKey) != nullptr; }));
    openMore();
    click(ProductFormPage::kCategoryKey);
    click(CategoryTreePicker::kNoneKey);
    ASSERT_TRUE(driveUntil([&] { return !modalOpen(); }));
    auto* price = visible<QLineEdit>(ProductFormPage::kPurchasePriceKey);
    ASSERT_NE(price, nullptr);
    // The old price is selected and deleted, so the field is submitted empty. An empty price must
    // be stored as null, not as zero.
    price->selectAll();
    QTest::keyClick(price, Qt::Key_Backspace);
    click(ProductFormPage::kSubmitKey);
    awaitLocation(QStringLiteral("/products"));
    // Read again from the server. The sale price and barcodes are compared too, so that clearing
    // two fields is seen to leave the others alone.
    const Product edited = testing::syncAwait(products()->getProduct(made->id));
    EXPECT_EQ(edited.categoryId, std::nullopt);
    EXPECT_EQ(edited.purchasePrice, std::nullopt);
    EXPECT_EQ(edited.salePrice, made->salePrice);
    EXPECT_EQ(edited.barcodes, made->barcodes);

    // Its purchases over two pages.
    purchase(made->id, 21);
    runDetached(
        router().push(routes::withId(routes::kProductEdit, made->id), QVariant::fromValue(edited)));
    click(ProductFormPage::kPurchaseHistoryKey);
    auto* sheet =
        visible<ProductPurchaseHistorySheet>(QStringLiteral("product-purchase-history-sheet"));
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(driveUntil([&] { return !sheet->isLoading(); }));
    EXPECT_EQ(sheet->rows().size(), 20u);
    EXPECT_EQ(sheet->pagesLoaded(), 1);
    click(ProductPurchaseHistorySheet::kMoreKey);
    // Right after the click the sheet may not have begun loading, so not loading is no proof by
    // itself; the page count must have reached 2 as well.
    ASSERT_TRUE(driveUntil([&] { return !sheet->isLoading() && sheet->pagesLoaded() == 2; }));
    EXPECT_EQ(sheet->rows().size(), 21u);
    bool moreShown = false;
    // findChildren returns hidden widgets too, so the button may still exist. What counts is that
    // none of them is visible in any window.
    for (QWidget* top : QApplication::topLevelWidgets())
        for (QWidget* more : top->findChildren<QWidget*>(ProductPurchaseHistorySheet::kMoreKey))
            moreShown = moreShown || more->isVisible();
    EXPECT_FALSE(moreShown) << "no third page";

    // A purchase's row opens its invoice, filed under purchases.
    const qint64 invoiceId = sheet->rows().front().invoiceId;
    // The invoice id is taken before the click, because opening the invoice may do away with the
    // sheet and its rows.
    ASSERT_TRUE(testing::clickShownRow(ProductPurchaseHistorySheet::rowKey(invoiceId)));
    awaitLocation(invoiceDetailRouteOf(invoiceId, InvoiceType::purchase));
}

// The road of a new user: the list's add action, a service in a category made on the spot in the
// picker, saved with Enter twice in a row. The form ends once, back on the list below it, the
// product is sent once, and the list's category browser shows the new category with its product.
TEST_F(CatalogScreensFlowTest, ANewProductEndsBackOnTheListOnceAndItsNewCategoryShowsThere)
{
    signInToTheMarket();
    router().go(QStringLiteral("/products"));
    awaitLocation(QStringLiteral("/products"));
    ASSERT_TRUE(driveUntil([&] { return !categories().state().empty(); }));
    click(ProductListPage::kAddActionKey);
    awaitLocation(QStringLiteral("/products/new"));
    // The stack runs from the bottom up, so this shows the add action pushed the form over the
    // list and did not replace it.
    EXPECT_EQ(router().stack(),
              (QStringList{QStringLiteral("/products"), QStringLiteral("/products/new")}));
    EXPECT_NE(visible<QAbstractButton>(OrvaneSubPageAppBar::kBackObjectName), nullptr)
        << "the new-product page leads back to the list";

    const QString name = QStringLiteral("دمنوش بابونه آزمایشی");
    type(ProductFormPage::kNameKey, name);
    auto* kind = visible<QComboBox>(ProductFormPage::kTypeKey);
    ASSERT_NE(kind, nullptr);
    // Index 1 is a service, which needs no stock figures.
    kind->setCurrentIndex(1);
    emit kind->activated(1);
    type(ProductFormPage::kSalePriceKey, QStringLiteral("85000"));
    openMore();
    click(ProductFormPage::kCategoryKey);
    click(CategoryTreePicker::kCreateKey);
    type(ProductCategoryDialog::kNameKey, QStringLiteral("دمنوش‌ها"));
    click(ProductCategoryDialog::kSubmitKey);
    // The create dialog was opened from within the picker. No modal may be left, so making a
    // category has to close both and choose it in one go.
    ASSERT_TRUE(driveUntil([&] { return !modalOpen(); }));
    const std::optional<ProductCategory> made = categoryNamed(QStringLiteral("دمنوش‌ها"));
    ASSERT_TRUE(made);
    ASSERT_TRUE(driveUntil([&] {
        auto* field = visible<QAbstractButton>(ProductFormPage::kCategoryKey);
        return field && field->text() == QStringLiteral("دمنوش‌ها");
    })) << "the new category is the chosen one";

    auto* price = visible<QLineEdit>(ProductFormPage::kSalePriceKey);
    ASSERT_NE(price, nullptr);
    price->setFocus();
    QTest::keyClick(price, Qt::Key_Return);
    // The second Enter comes before the test waits for anything, so it can fall on a save already
    // under way. It must neither send the product again nor leave more than the one page.
    QTest::keyClick(price, Qt::Key_Return);
    awaitLocation(QStringLiteral("/products"));
    EXPECT_EQ(router().stack(), QStringList{QStringLiteral("/products")});

    ProductListQuery query;
    query.q = name;
    const ProductPage sent = testing::syncAwait(products()->listProducts(query));
    // The name is the search text and belongs to this product alone, so a second save would show
    // as a second result.
    ASSERT_EQ(sent.data.size(), 1u) << "one product for two presses";
    EXPECT_EQ(sent.data.front().type, ProductType::service);
    EXPECT_EQ(sent.data.front().categoryId, made->id);
    EXPECT_NE(visible<QWidget>(QStringLiteral("product-list-category-%1").arg(made->id)), nullptr)
        << "the list's categories show the new one";

    // The insights open over the list as well, with their way back to it.
    click(ProductListPage::kInsightsActionKey);
    awaitLocation(QStringLiteral("/products/insights"));
    EXPECT_EQ(router().stack(),
              (QStringList{QStringLiteral("/products"), QStringLiteral("/products/insights")}));
    click(OrvaneSubPageAppBar::kBackObjectName);
    awaitLocation(QStringLiteral("/products"));

    // Reached straight by its location, with nothing below it, the form ends on the list.
    router().go(QStringLiteral("/products/new"));
    awaitLocation(QStringLiteral("/products/new"));
    type(ProductFormPage::kNameKey, QStringLiteral("دمنوش نعناع آزمایشی"));
    kind = visible<QComboBox>(ProductFormPage::kTypeKey);
    ASSERT_NE(kind, nullptr);
    kind->setCurrentIndex(1);
    emit kind->activated(1);
    type(ProductFormPage::kSalePriceKey, QStringLiteral("60000"));
    click(ProductFormPage::kSubmitKey);
    awaitLocation(QStringLiteral("/products"));
    EXPECT_EQ(router().stack(), QStringList{QStringLiteral("/products")});
}

// A new user's first product has no type until one is chosen: no stock section, and a save that
// asks for the type. The type chosen for it is where the next new product starts.
TEST_F(CatalogScreensFlowTest, ANewProductStartsWithoutATypeUntilOneIsRemembered)
{
    // Counts on no product type being remembered yet for this user, so the sign-in has to start
    // from fresh local state.
    signInToTheMarket();
    router().go(QStringLiteral("/products"));
    awaitLocation(QStringLiteral("/products"));
    click(ProductListPage::kAddActionKey);
    awaitLocation(QStringLiteral("/products/new"));
    auto* kind = visible<QComboBox>(ProductFormPage::kTypeKey);
    ASSERT_NE(kind, nullptr);
    // Looks only within the current page and asks for visibility, since a section that is hidden
    // but still exists would be found by name all the same.
    const auto shownNow = [&](const QString& key) {
        for (QWidget* widget : router().currentPage()->findChildren<QWidget*>(key))
            if (widget->isVisible())
                return true;
        return false;
    };
    // An index of -1 is Qt's mark for a combo box with nothing chosen, which is why the text is
    // empty too.
    EXPECT_EQ(kind->currentIndex(), -1);
    EXPECT_EQ(kind->currentText(), QString());
    EXPECT_FALSE(shownNow(ProductFormPage::kStockSectionKey));

    const QString name = QStringLiteral("کیسه خرید آزمایشی");
    type(ProductFormPage::kNameKey, name);
    type(ProductFormPage::kSalePriceKey, QStringLiteral("5000"));
    click(ProductFormPage::kSubmitKey);
    auto* error = visible<QLabel>(ProductFormPage::errorKey(ProductFormPage::kTypeKey));
    ASSERT_NE(error, nullptr) << "saving asks for the type";
    EXPECT_EQ(error->text(), ProductForm::kRequired);
    // The refused save must leave the form open, with the name and price typed so far, as the
    // later save relies on them.
    EXPECT_EQ(router().location(), QStringLiteral("/products/new"));

    // Goods bring the stock section; a service takes it away again.
    for (const auto& [index, stock] : {std::pair{0, true}, std::pair{1, false}}) {
        // The order matters beyond the check: the loop ends on index 1, so the save after it sends
        // a service, and that is the type the next form should start with.
        kind->setCurrentIndex(index);
        emit kind->activated(index);
        processEvents(3);
        EXPECT_EQ(shownNow(ProductFormPage::kStockSectionKey), stock) << index;
    }
    click(ProductFormPage::kSubmitKey);
    awaitLocation(QStringLiteral("/products"));
    ProductListQuery query;
    query.q = name;
    const ProductPage sent = testing::syncAwait(products()->listProducts(query));
    ASSERT_EQ(sent.data.size(), 1u);
    EXPECT_EQ(sent.data.front().type, ProductType::service);

    // The next new product starts as the last one made.
    click(ProductListPage::kAddActionKey);
    awaitLocation(QStringLiteral("/products/new"));
    // Found again because the earlier combo box belonged to the form that has since closed.
    kind = visible<QComboBox>(ProductFormPage::kTypeKey);
    ASSERT_NE(kind, nullptr);
    EXPECT_EQ(kind->currentText(), QStringLiteral("خدمت"));
    EXPECT_FALSE(shownNow(ProductFormPage::kStockSectionKey));
}

} // namespace
} // namespace orvane
