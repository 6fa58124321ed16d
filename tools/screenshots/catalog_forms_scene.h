/*
 * Builds the categories page or the product form over demo data and drives it much as a user
 * would, finding widgets by key to click and type in. A table entry pairs a builder with a step to
 * run on the built widget, which may be empty. The constructor waits for the categories before it
 * makes the page; the step then clicks, types or starts a dialog, with pauses for the interface to
 * react. Modals and drop-down lists are separate windows, so their pictures are copied into labels
 * on the scene, where a grab of the scene includes them.
 */
#pragma once

// The categories page, the product form and their dialogs and sheets, on a stand-in server of
// their own, signed in to the demo supermarket.

#include "auth/auth_controller.h"
#include "auth/auth_providers.h"
#include "catalog/catalog_providers.h"
#include "catalog/category_controller.h"
#include "catalog/product_repository.h"
#include "features/catalog/category_tree_picker.h"
#include "features/catalog/product_categories_page.h"
#include "features/catalog/product_category_dialog.h"
#include "features/catalog/product_form_page.h"
#include "features/catalog/quick_product_form.h"
#include "features/purchases/product_purchase_history_sheet.h"
#include "platform/testing/sync_await.h"
#include "platform/ui/detached.h"
#include "platform/ui/snack_bar_host.h"
#include "stand_in_scene.h"
#include "support/local_scope.h"
#include "widgets/paged_list_view.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <functional>
#include <memory>

namespace orvane::screenshots {

class CatalogFormsScene final : public StandInScene
{
public:
    enum class Screen { categories, newProduct, editProduct };
    static inline const QString kMarket = QStringLiteral("سوپرمارکت برادران رضایی");

    explicit CatalogFormsScene(Screen screen)
        : StandInScene(standin::kDemoMobile, standin::kDemoPassword, kMarket)
    {
        ProductCategoryController& categories =
            container().read(productCategoryControllerProvider.notifier());
        // The page is made after the categories are in, so the form and categoryNamed() have a
        // filled list to work from.
        wait([&] { return !categories.state().empty(); });

        switch (screen) {
        // The export handler is a stub that answers false and writes nothing; the page needs one
        // to be constructed, but no scene here exports.
        case Screen::categories:
            m_page = new ProductCategoriesPage(
                container(), [](CatalogExportFile) -> QCoro::Task<bool> { co_return false; }, this);
            break;
        case Screen::newProduct:
            m_page = new ProductFormPage(container(), ProductFormMode::create, std::nullopt, this);
            break;
        // milk() runs its query to the end before the form is made, so the form starts with the
        // product already in hand.
        case Screen::editProduct:
            m_page = new ProductFormPage(container(), ProductFormMode::edit, milk(), this);
            break;
        }
        layout()->addWidget(m_page);
        new SnackBarHost(this);
    }

    // An unchecked cast: the widget must come from one of the builders in catalogFormsScenes().
    static CatalogFormsScene& of(QWidget* page) { return *static_cast<CatalogFormsScene*>(page); }
    QWidget* page() const { return m_page; }
    // Gives the id of the first category with exactly this name, or 0 when there is none. With
    // duplicate names the earlier one in the controller's list wins.
    qint64 categoryNamed(const QString& name)
    {
        for (const ProductCategory& category : container().read(productCategoryControllerProvider))
            if (category.name == name)
                return category.id;
        return 0;
    }

    // The market's low-fat milk: a product with barcodes, stock and a purchase.
    Product milk()
    {
        // Blocks on a product search and takes the first hit. A failed request and an empty page
        // both end in a default-constructed Product, so the caller gets no sign that the search
        // found nothing.
        ProductListQuery query;
        query.q = QStringLiteral("شیر کم‌چرب");
        try {
            const ProductPage page = testing::syncAwait(
                container().read(productRepositoryProvider)->listProducts(query));
            if (!page.data.empty())
                return page.data.front();
        } catch (...) {
        }
        return {};
    }

    // The button `key`, or the painted row of a list keyed so.
    void click(const QString& key)
    {
        // All top-level windows are searched, not just this scene, so that a key inside an open
        // dialog is reached as well. Buttons go first and the first visible match ends the call; a
        // hidden one with the same key is skipped. If neither a button nor a list row matches,
        // nothing is clicked and no error is raised.
        for (QWidget* top : QApplication::topLevelWidgets())
            for (QAbstractButton* button : top->findChildren<QAbstractButton*>(key))
                if (button->isVisible()) {
                    QTest::mouseClick(button, Qt::LeftButton);
                    // The condition is never true, so this is a plain pause of 150 ms for whatever
                    // the click sets off.
                    wait([] { return false; }, 150);
                    return;
                }
        // Rows are painted by the list and are not widgets, so they have no object name to search
        // for. The list translates the key into a model index, which is invalid when it holds no
        // such row.
        for (QWidget* top : QApplication::topLevelWidgets())
            for (PagedListView* list : top->findChildren<PagedListView*>())
                if (const QModelIndex row = list->indexOfKey(key);
                    row.isValid() && list->isVisible()) {
                    // Scrolling has to come before visualRect(): the rectangle is in viewport
                    // coordinates, and a row outside the view would put the click outside it too.
                    // The event goes to the viewport because that is the widget on which an item
                    // view receives its mouse input.
                    list->scrollTo(row);
                    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                                      list->visualRect(row).center());
                    wait([] { return false; }, 150);
                    return;
                }
    }
    void type(const QString& key, const QString& text)
    {
        for (QWidget* top : QApplication::topLevelWidgets())
            for (QLineEdit* field : top->findChildren<QLineEdit*>(key))
                if (field->isVisible()) {
                    field->setFocus();
                    // Replaces the whole content in one go. QLineEdit emits textChanged for this
                    // but not textEdited, so only code listening to the former reacts.
                    field->setText(text);
                    return;
                }
    }

    // The open modal is a window of its own: its picture goes over the page for the grab.
    void coverWithModal()
    {
        // Gives the modal time to open before its window is looked for.
        wait([] { return false; }, 300);
        for (QWidget* top : QApplication::topLevelWidgets()) {
            // Modals are recognised by the object name of their window. When several are open each
            // gets its own label, and when none is visible the scene is left as it was.
            if (!top->isVisible() || top->objectName() != QStringLiteral("modal-barrier"))
                continue;
            auto* shot = new QLabel(this);
            shot->setPixmap(top->grab());
            // Goes through global coordinates, since the two windows share no parent. With the
            // scene at global (40, 30) and the modal at (40, 130), the label lands at (0, 100) in
            // the scene.
            shot->setGeometry(QRect(mapFromGlobal(top->mapToGlobal(QPoint(0, 0))), top->size()));
            shot->show();
            shot->raise();
        }
    }

    // Opens the drop-down's list, a window of its own, and lays its picture over the page.
    void coverWithPopup(QComboBox* box)
    {
        box->showPopup();
        wait([] { return false; }, 300);
        // The view sits inside a container window that the combo box creates for its list;
        // grabbing that window takes in its frame as well as the rows.
        QWidget* popup = box->view()->window();
        auto* shot = new QLabel(this);
        shot->setPixmap(popup->grab());
        shot->setGeometry(QRect(mapFromGlobal(popup->mapToGlobal(QPoint(0, 0))), popup->size()));
        shot->show();
        shot->raise();
        // Closed only after the grab. The label holds a pixmap of its own, so the picture stays
        // when the list goes.
        box->hidePopup();
    }

private:
    // Set once in the constructor and owned by the scene through Qt's parent link.
    QWidget* m_page = nullptr;
};

// One picture: its name, a builder that returns a new scene for the caller to own, and a step to
// run on that scene afterwards. An empty `prepare` must be tested for before calling, because
// invoking an empty std::function throws.
struct CatalogFormsSceneEntry
{
    QString name;
    std::function<QWidget*()> build;
    std::function<void(QWidget*)> prepare;
};

inline std::vector<CatalogFormsSceneEntry> catalogFormsScenes()
{
    using Screen = CatalogFormsScene::Screen;
    // The builders are lambdas so that making the table stays cheap: no scene, and none of its
    // waiting, exists until an entry's `build` is called.
    const auto categories = [] { return new CatalogFormsScene(Screen::categories); };
    const auto newProduct = [] { return new CatalogFormsScene(Screen::newProduct); };
    const auto editProduct = [] { return new CatalogFormsScene(Screen::editProduct); };
    return {
        {QStringLiteral("categories"), categories, {}},
        {QStringLiteral("categories-selected"), categories,
         [](QWidget* page) {
             CatalogFormsScene& scene = CatalogFormsScene::of(page);
             scene.click(CategoryToolbar::kToggleAllKey);
             const qint64 grains = scene.categoryNamed(QStringLiteral("برنج و حبوبات"));
             scene.click(QStringLiteral("product-category-row-%1").arg(grains));
             scene.coverWithModal(); // narrow: the actions sheet
         }},
        {QStringLiteral("categories-search"), categories,
         [](QWidget* page) {
             CatalogFormsScene::of(page).type(CategoryToolbar::kSearchKey, QStringLiteral("برنج"));
         }},
        {QStringLiteral("category-dialog"), categories,
         [](QWidget* page) {
             CatalogFormsScene& scene = CatalogFormsScene::of(page);
             const qint64 milk = scene.categoryNamed(QStringLiteral("شیر"));
             // Calls the page's action directly instead of going through its menu. It is detached
             // because the dialog has to stay open, unanswered, while its picture is taken. The
             // cast holds because this entry's builder makes the categories screen.
             runDetached(static_cast<ProductCategoriesPage*>(scene.page())
                             ->runAction(RowAction::move,
                                         *scene.container()
                                              .read(productCategoryControllerProvider.notifier())
                                              .tree()
                                              .byId(milk)));
             scene.coverWithModal();
         }},
        {QStringLiteral("category-picker"), editProduct,
         [](QWidget* page) {
             CatalogFormsScene& scene = CatalogFormsScene::of(page);
             scene.click(ProductFormPage::kCategoryKey);
             scene.coverWithModal();
         }},
        {QStringLiteral("product-new"), newProduct,
         [](QWidget* page) {
             CatalogFormsScene& scene = CatalogFormsScene::of(page);
             // The extra part is opened before submitting, so that the picture shows the whole
             // form together with its messages.
             scene.click(ProductFormPage::kMoreKey);
             scene.click(ProductFormPage::kSubmitKey); // the required fields' messages
         }},
        {QStringLiteral("product-type-list"), newProduct,
         [](QWidget* page) {
             CatalogFormsScene& scene = CatalogFormsScene::of(page);
             for (QComboBox* kind : scene.findChildren<QComboBox*>(ProductFormPage::kTypeKey))
                 scene.coverWithPopup(kind);
         }},
        {QStringLiteral("product-edit"), editProduct, {}},
        {QStringLiteral("quick-product"), newProduct,
         [](QWidget* page) {
             CatalogFormsScene& scene = CatalogFormsScene::of(page);
             runDetached(showQuickProductForm(scene.page(), scene.container(),
                                              QStringLiteral("چای سبز"), std::nullopt,
                                              QStringLiteral("6260001999991")));
             // The form has to be on screen first: click() looks once for a visible button and
             // does not wait for one to appear.
             scene.wait([] { return false; }, 300);
             scene.click(QuickProductForm::kMoreKey);
             // Down to the fields of "مشخصات بیشتر".
             for (QWidget* top : QApplication::topLevelWidgets())
                 if (top->isVisible() && top->objectName() == QStringLiteral("modal-barrier"))
                     for (QScrollArea* area : top->findChildren<QScrollArea*>())
                         area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
             scene.coverWithModal();
         }},
        {QStringLiteral("product-purchase-history"), editProduct,
         [](QWidget* page) {
             CatalogFormsScene& scene = CatalogFormsScene::of(page);
             // click() also finds the button by key here; the pause at the start of
             // coverWithModal() then covers the sheet's opening.
             scene.click(ProductFormPage::kPurchaseHistoryKey);
             scene.coverWithModal();
         }},
    };
}

} // namespace orvane::screenshots
