// The product form against the stand-in server: what an edit really stores (untouched prices as
// the stored rials, "no category" and an emptied purchase price as nulls).

#include "catalog/product_repository.h"
#include "features/catalog/catalog_forms_fixture.h"
#include "features/catalog/category_tree_picker.h"
#include "features/catalog/product_form_page.h"
#include "platform/ui/detached.h"
#include "preferences/last_choice_store.h"
#include "preferences/preferences_providers.h"
#include "widgets/barcode_fields.h"
#include "widgets/unsaved_changes_guard.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QKeyEvent>
#include <QToolButton>

namespace orvane::testing {
namespace {

// Adds the steps of a product's life to the forms fixture: make one through the list controller,
// open it for editing, save and wait, then read it back by id through the repository. That last
// read goes past the page, so the tests compare what the server stored and not what the form still
// shows.
class ProductFormTest : public CatalogFormsFixture
{
protected:
    Product stored(qint64 id)
    {
        return syncAwait(program->read(productRepositoryProvider)->getProduct(id));
    }
    Product created(ProductCreate values) { return syncAwait(list().createProduct(values)); }
    ProductListController& list()
    {
        return program->read(productListControllerProvider.notifier());
    }
    void openEdit(const Product& product)
    {
        page = new ProductFormPage(*program, ProductFormMode::edit, product);
        show(page, 900);
        awaitCategories();
        // With the window as its Qt parent, the page is deleted when a test calls window.reset().
        page->setParent(window.get());
    }
    void saveAndSettle()
    {
        page->save();
        // A refused save ends with isSaving() false and an accepted one with isDone(), so either
        // ends the wait. A failed ASSERT here leaves this helper but not the calling test, which
        // goes on to its own checks.
        ASSERT_TRUE(driveUntil([&] { return !page->isSaving() || page->isDone(); }));
        // The extra rounds let whatever the answer queued run before the test reads labels and
        // snack bars.
        processEvents(3);
    }

    // Not an owner: after window.reset() this pointer dangles until the next page is opened and
    // stored here.
    ProductFormPage* page = nullptr;
};

TEST_F(ProductFormTest, AnEditOfTheNameKeepsTheStoredRialsAndNullsAreReallyCleared)
{
    syncAwait(categories().reload());
    const qint64 milk = categoryNamed(QStringLiteral("شیر"));
    ProductCreate values;
    values.name = QStringLiteral("پنیر محلی");
    // 12,345 rials are 1,234.5 toman, which the form shows as 1,235. Reading that text back would
    // store 12,350 rials, so a save that leaves the field alone must send the stored number.
    values.salePrice = 12'345;
    // 9,999 rials are 999.9 toman, so this price too would change if it were read back from a text
    // rounded to whole toman.
    values.purchasePrice = 9'999;
    values.categoryId = milk;
    const Product product = created(values);

    openEdit(product);
    EXPECT_EQ(find<QLineEdit>(ProductFormPage::kSalePriceKey)->text(), QStringLiteral("1,235"));
    // type() adds to the end of what the field holds, so the leading space here separates the new
    // word from the stored name.
    type(ProductFormPage::kNameKey, QStringLiteral(" تازه"));
    EXPECT_TRUE(page->hasChanges());
    saveAndSettle();
    Product after = stored(product.id);
    EXPECT_EQ(after.name, QStringLiteral("پنیر محلی تازه"));
    EXPECT_EQ(after.salePrice, 12'345) << "not 12,350 read back from toman";
    EXPECT_EQ(after.purchasePrice, 9'999);
    EXPECT_EQ(after.categoryId, milk);
    // Closes the first page and lets its events run, so the second edit starts on a new page built
    // from the stored record.
    window.reset();
    processEvents(3);

    // "No category" and an emptied purchase price reach the server as nulls.
    openEdit(after);
    // The category and the purchase price are among the further fields, so that section has to be
    // opened before they can be used.
    click(ProductFormPage::kMoreKey);
    ASSERT_NE(find<QPushButton>(ProductFormPage::kCategoryKey), nullptr);
    EXPECT_EQ(find<QPushButton>(ProductFormPage::kCategoryKey)->text(),
              QStringLiteral("لبنیات › شیر"));
    click(ProductFormPage::kCategoryKey);
    ASSERT_TRUE(driveUntil([&] { return shown(CategoryTreePicker::kNoneKey); }));
    click(CategoryTreePicker::kNoneKey);
    // The picker closes on the choice itself, with no confirming click. The button's text is read
    // after the dialog is gone.
    ASSERT_TRUE(driveUntil([&] { return !modal(); }));
    processEvents(3);
    EXPECT_EQ(find<QPushButton>(ProductFormPage::kCategoryKey)->text(),
              CategoryTreePicker::kNoCategory);
    auto* purchase = find<QLineEdit>(ProductFormPage::kPurchasePriceKey);
    // The field is emptied by key strokes, as a user would do it. QLineEdit emits textEdited for
    // these, but not for setText() or clear().
    purchase->selectAll();
    QTest::keyClick(purchase, Qt::Key_Backspace);
    saveAndSettle();
    after = stored(product.id);
    // The server must have been sent explicit nulls: a field merely left out of the update could
    // not be told from an untouched one, and the old category and price would stay.
    EXPECT_EQ(after.categoryId, std::nullopt);
    EXPECT_EQ(after.purchasePrice, std::nullopt);
    // The sale price has now been through two saves of the form, and it is still not rounded to
    // 12,350.
    EXPECT_EQ(after.salePrice, 12'345);
}

TEST_F(ProductFormTest, ServerFieldErrorsLandOnTheirFields)
{
    ProductListQuery milkQuery;
    milkQuery.q = QStringLiteral("شیر کم‌چرب");
    const Product milk =
        syncAwait(program->read(productRepositoryProvider)->listProducts(milkQuery)).data.front();
    // Ends the test here if there is no barcode, because the first case calls front() on the list.
    ASSERT_FALSE(milk.barcodes.isEmpty());
    ProductCreate values;
    values.name = QStringLiteral("ماست");
    values.salePrice = 1000;
    const Product product = created(values);
    struct Case
    {
        const char* what;
        QString field;
        QString text;
        // The barcode list has an error key of its own, while the other fields derive theirs with
        // errorKey(), so each case names the label to look at.
        QString errorKey;
    };
    const std::vector<Case> cases = {
        {"a barcode of another product", BarcodeListField::kFieldKey, milk.barcodes.front(),
         BarcodeListField::kErrorKey},
        {"a short tax-system id", ProductFormPage::kMudianKey, QStringLiteral("123"),
         ProductFormPage::errorKey(ProductFormPage::kMudianKey)},
        {"another product's code", ProductFormPage::kCodeKey, *milk.code,
         ProductFormPage::errorKey(ProductFormPage::kCodeKey)},
    };
    for (const Case& c : cases) {
        openEdit(product);
        click(ProductFormPage::kMoreKey);
        type(c.field, c.text);
        // A typed barcode joins the list on Return. The other two fields are taken as they stand
        // when the save starts.
        if (c.field == BarcodeListField::kFieldKey)
            QTest::keyClick(find<QLineEdit>(c.field), Qt::Key_Return);
        saveAndSettle();
        // A refusal has to keep the page open and show in two places: under the field and in a
        // snack bar.
        EXPECT_FALSE(page->isDone()) << c.what;
        EXPECT_FALSE(labelText(c.errorKey).isEmpty()) << c.what;
        EXPECT_FALSE(snackText().isEmpty()) << c.what;
        window.reset();
        processEvents(3);
    }
    // The whole record is compared, so a refused write that had changed some other field would
    // show here too.
    EXPECT_EQ(stored(product.id), product) << "nothing of the refused writes stuck";

    // A field the form does not have is still told, under the form; known ones on their fields.
    openEdit(product);
    // showRefusal is called directly, without a request. "unit" has no field in this form and goes
    // to the form's own error line, "sale_price" goes to its field, and "barcodes.3", which names
    // one entry of the list, goes to the barcode field as a whole. The test does not open the
    // further fields; the refusal must do it.
    page->showRefusal(CatalogException(
        QStringLiteral("داده‌ها نامعتبر است."),
        {{QStringLiteral("unit"),
          QStringLiteral("واحد کالا نمی‌تواند خالی باشد.")},
         {QStringLiteral("sale_price"), QStringLiteral("قیمت فروش باید عددی صحیح و نامنفی باشد.")},
         {QStringLiteral("barcodes.3"), QStringLiteral("بارکد حداکثر 64 نویسه است.")}}));
    processEvents();
    EXPECT_EQ(labelText(ProductFormPage::kFormErrorKey),
              QStringLiteral("واحد کالا نمی‌تواند خالی باشد."));
    EXPECT_EQ(labelText(ProductFormPage::errorKey(ProductFormPage::kSalePriceKey)),
              QStringLiteral("قیمت فروش باید عددی صحیح و نامنفی باشد."));
    EXPECT_EQ(labelText(BarcodeListField::kErrorKey), QStringLiteral("بارکد حداکثر 64 نویسه است."))
        << "shown, because the section opened for it";

    // A blank name is refused before anything is sent.
    find<QLineEdit>(ProductFormPage::kNameKey)->clear();
    // There is no waiting after this call: the check happens inside save(), so the error is there
    // and isSaving() is false as soon as it returns.
    page->save();
    EXPECT_FALSE(page->isSaving());
    EXPECT_EQ(labelText(ProductFormPage::errorKey(ProductFormPage::kNameKey)),
              ProductForm::kRequired);
}

TEST_F(ProductFormTest, LeavingAsksOnlyAfterAChangeThatCounts)
{
    ProductCreate values;
    values.name = QStringLiteral("دوغ");
    values.salePrice = 1000;
    const Product product = created(values);
    struct Case
    {
        const char* what;
        QString key;
        // Whether flipping the switch alone makes the page count as changed, and so makes leaving
        // it ask first.
        bool counts;
    };
    for (const Case& c :
         {Case{"the tax-exempt switch", ProductFormPage::kTaxExemptKey, false},
          Case{"the active switch", ProductFormPage::kActiveKey, true},
          Case{"the stock-tracking switch", ProductFormPage::kTrackStockKey, false}}) {
        // Nothing is saved in this test, so each case opens the same stored product and sees the
        // effect of one switch.
        openEdit(product);
        click(ProductFormPage::kMoreKey);
        auto* box = find<QCheckBox>(c.key);
        ASSERT_NE(box, nullptr) << c.what;
        const bool before = box->isChecked();
        click(c.key);
        // The box is looked up again instead of read through the earlier pointer, so the check
        // also holds if the click made the form build its switches anew.
        EXPECT_NE(find<QCheckBox>(c.key)->isChecked(), before) << c.what;
        EXPECT_EQ(page->hasChanges(), c.counts) << c.what;
        auto* guard = page->findChild<UnsavedChangesGuard*>();
        ASSERT_NE(guard, nullptr);
        // The guard keeps a dirty flag of its own, and it has to agree with hasChanges().
        EXPECT_EQ(guard->isDirty(), c.counts) << c.what;
        window.reset();
        processEvents(3);
    }
}

// A new product starts with the type remembered from the last one made, and with none when no
// type is remembered: nothing stocked is guessed, and saving asks for the type.
TEST_F(ProductFormTest, ANewProductStartsWithTheRememberedTypeOrNone)
{
    struct Case
    {
        const char* what;
        std::optional<QString> remembered;
        QString shown;
        bool stock;
    };
    // The order matters: the cases share one store, so the one with nothing remembered has to run
    // before the first write. The remembered name is matched exactly, so "Goods" counts as no type
    // while "goods" is one.
    for (const Case& c :
         {Case{"nothing remembered", std::nullopt, QString(), false},
          Case{"a name that is no type", QStringLiteral("Goods"), QString(), false},
          Case{"a service", QStringLiteral("service"), QStringLiteral("خدمت"), false},
          Case{"goods", QStringLiteral("goods"), QStringLiteral("کالا"), true}}) {
        SCOPED_TRACE(c.what);
        if (c.remembered)
            syncAwait(program->read(lastChoiceStoreProvider)
                          ->write(kProductTypeChoiceKey.toString(), *c.remembered));
        page = new ProductFormPage(*program, ProductFormMode::create, std::nullopt);
        show(page, 900);
        auto* kind = find<QComboBox>(ProductFormPage::kTypeKey);
        ASSERT_NE(kind, nullptr);
        // A combo box with no current item has an empty currentText(), which is how the cases
        // without a type are recognized.
        EXPECT_EQ(kind->currentText(), c.shown);
        // The stock section and the opening quantity in it belong to goods. A service, or a
        // product whose type is not chosen yet, must not show them.
        EXPECT_EQ(shown(ProductFormPage::kStockSectionKey), c.stock);
        EXPECT_EQ(shown(ProductFormPage::kOpeningQuantityKey), c.stock);
        if (c.shown.isEmpty()) {
            // Saving without a type sends nothing and says so under the type.
            type(ProductFormPage::kNameKey, QStringLiteral("کالای بی‌نوع"));
            type(ProductFormPage::kSalePriceKey, QStringLiteral("1000"));
            page->save();
            processEvents(3);
            // The name and the price are filled in, so the missing type is what stops this save,
            // and it does so before a request starts.
            EXPECT_FALSE(page->isSaving());
            EXPECT_EQ(labelText(ProductFormPage::errorKey(ProductFormPage::kTypeKey)),
                      ProductForm::kRequired);
            // Goods chosen then: the stock section comes.
            kind->setCurrentIndex(0);
            emit kind->activated(0);
            processEvents(3);
            EXPECT_TRUE(shown(ProductFormPage::kStockSectionKey));
        }
        window.reset();
        processEvents(3);
    }
    // Both cases without a type tried to save under this name, so an empty search result shows
    // that neither product was created.
    ProductListQuery query;
    query.q = QStringLiteral("کالای بی‌نوع");
    EXPECT_TRUE(
        syncAwait(program->read(productRepositoryProvider)->listProducts(query)).data.empty())
        << "nothing without a type reached the server";
}

// The toggle of the further fields says what a click on it does.
TEST_F(ProductFormTest, TheMoreToggleSaysWhatItDoes)
{
    page = new ProductFormPage(*program, ProductFormMode::create, std::nullopt);
    show(page, 900);
    auto* more = find<QToolButton>(ProductFormPage::kMoreKey);
    ASSERT_NE(more, nullptr);
    // The pairs follow the clicks: the first click opens the section and the label turns to
    // "less", the second closes it and the label is "more" again.
    for (const auto& [open, label] : std::vector<std::pair<bool, QString>>{
             {true, QStringLiteral("کمتر")}, {false, QStringLiteral("بیشتر")}}) {
        click(ProductFormPage::kMoreKey);
        // The code field stands for the whole section here: it is shown exactly while the section
        // is open.
        EXPECT_EQ(shown(ProductFormPage::kCodeKey), open);
        EXPECT_EQ(more->text(), label);
    }
}

// The save keeps its natural width at the form's end on a wide window, and spans the form on a
// narrow one.
TEST_F(ProductFormTest, TheSaveKeepsItsNaturalWidthOnAWideWindow)
{
    page = new ProductFormPage(*program, ProductFormMode::create, std::nullopt);
    show(page, 1280);
    auto* save = find<QPushButton>(ProductFormPage::kSubmitKey);
    ASSERT_NE(save, nullptr);
    // At 1280 wide the button must be exactly as wide as its size hint; a button stretched by the
    // layout would be wider.
    EXPECT_EQ(save->width(), save->sizeHint().width());
    // The same page is narrowed, so the form has to change its layout on a resize and not just
    // when it is built.
    window->resize(500, 800);
    processEvents(5);
    // Half of the 500 is a loose bound: it leaves room for margins around the form while still
    // telling a spanning button from a short one.
    EXPECT_GT(save->width(), 500 / 2);
}

// The type drop-down pops up its two types as menu rows, not as the combo box's bare lines.
TEST_F(ProductFormTest, TheTypeDropDownPopsUpItsTwoTypesAsMenuRows)
{
    page = new ProductFormPage(*program, ProductFormMode::create, std::nullopt);
    show(page, 900);
    auto* kind = find<QComboBox>(ProductFormPage::kTypeKey);
    ASSERT_NE(kind, nullptr);
    // Ends the test unless there are exactly two items, as the checks below read rows 0 and 1. An
    // extra entry for an unknown type would fail here.
    ASSERT_EQ(kind->count(), 2);
    EXPECT_EQ(kind->itemText(0), QStringLiteral("کالا"));
    EXPECT_EQ(kind->itemText(1), QStringLiteral("خدمت"));
    // The view has no final geometry until the popup is shown and its events have run, so the rows
    // are measured after that.
    kind->showPopup();
    processEvents(3);
    QAbstractItemView* list = kind->view();
    ASSERT_TRUE(list->isVisible());
    for (int row = 0; row < 2; ++row) {
        const QRect at = list->visualRect(list->model()->index(row, 0));
        EXPECT_GE(at.height(), 40) << row;
        // A row has to lie wholly inside the viewport. One that is partly cut off, or reached by
        // scrolling, fails, and the message gives its position and the viewport's height.
        EXPECT_TRUE(list->viewport()->rect().contains(at))
            << "row " << row << " is cut: " << at.y() << "+" << at.height() << " in "
            << list->viewport()->height();
    }
    // Closes the popup while the combo box still exists, before the fixture takes the window down.
    kind->hidePopup();
    processEvents();
}

} // namespace
} // namespace orvane::testing
