#pragma once

// The categories page, the product form and their dialogs and sheets, on a stand-in server of
// their own, signed in to the demo supermarket.

#include "auth/auth_controller.h"
#include "catalog/category_controller.h"
#include "catalog/product_repository.h"
#include "features/catalog/category_tree_picker.h"
#include "features/catalog/product_categories_page.h"
#include "features/catalog/product_category_dialog.h"
#include "features/catalog/product_form_page.h"
#include "features/purchases/product_purchase_history_sheet.h"
#include "platform/testing/sync_await.h"
#include "platform/ui/detached.h"
#include "platform/ui/snack_bar_host.h"
#include "providers/auth_providers.h"
#include "providers/catalog_providers.h"
#include "support/local_scope.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <functional>
#include <memory>

namespace orvane::screenshots {

class CatalogFormsScene final : public QWidget
{
public:
    enum class Screen { categories, newProduct, editProduct };
    static inline const QString kMarket = QStringLiteral("سوپرمارکت برادران رضایی");

    explicit CatalogFormsScene(Screen screen)
    {
        m_container =
            std::make_unique<ProviderContainer>(testing::localScopeOverrides(m_standIn.baseUrl()));
        AuthController& session = m_container->read(authControllerProvider.notifier());
        runDetached(session.login(QStringLiteral("09120000000"), QStringLiteral("orvane-demo")));
        wait([this] {
            return std::holds_alternative<AuthAuthenticated>(
                m_container->read(authControllerProvider));
        });
        const AuthState state = m_container->read(authControllerProvider);
        qint64 market = 0;
        if (const auto* signedIn = std::get_if<AuthAuthenticated>(&state))
            for (const Tenant& tenant : signedIn->tenants)
                if (tenant.name == kMarket)
                    market = tenant.id;
        runDetached(session.switchTenant(market));
        wait([this, market] {
            return activeTenantIdOf(m_container->read(authControllerProvider)) == market;
        });
        ProductCategoryController& categories =
            m_container->read(productCategoryControllerProvider.notifier());
        wait([&] { return !categories.state().empty(); });

        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        switch (screen) {
        case Screen::categories:
            m_page = new ProductCategoriesPage(
                *m_container, [](CatalogExportFile) -> QCoro::Task<bool> { co_return false; },
                this);
            break;
        case Screen::newProduct:
            m_page = new ProductFormPage(*m_container, ProductFormMode::create, std::nullopt, this);
            break;
        case Screen::editProduct:
            m_page = new ProductFormPage(*m_container, ProductFormMode::edit, milk(), this);
            break;
        }
        layout->addWidget(m_page);
        new SnackBarHost(this);
    }

    ~CatalogFormsScene() override
    {
        qDeleteAll(findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
        m_container.reset();
        m_standIn.server().stop();
    }

    static CatalogFormsScene& of(QWidget* page) { return *static_cast<CatalogFormsScene*>(page); }
    ProviderContainer& container() { return *m_container; }
    QWidget* page() const { return m_page; }
    qint64 categoryNamed(const QString& name)
    {
        for (const ProductCategory& category :
             m_container->read(productCategoryControllerProvider))
            if (category.name == name)
                return category.id;
        return 0;
    }

    // The market's low-fat milk: a product with barcodes, stock and a purchase.
    Product milk()
    {
        ProductListQuery query;
        query.q = QStringLiteral("شیر کم‌چرب");
        try {
            const ProductPage page = testing::syncAwait(
                m_container->read(productRepositoryProvider)->listProducts(query));
            if (!page.data.empty())
                return page.data.front();
        } catch (...) {
        }
        return {};
    }

    void click(const QString& key)
    {
        for (QWidget* top : QApplication::topLevelWidgets())
            for (QAbstractButton* button : top->findChildren<QAbstractButton*>(key))
                if (button->isVisible()) {
                    QTest::mouseClick(button, Qt::LeftButton);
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
                    field->setText(text);
                    return;
                }
    }

    // The open modal is a window of its own: its picture goes over the page for the grab.
    void coverWithModal()
    {
        wait([] { return false; }, 300);
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (!top->isVisible() || top->objectName() != QStringLiteral("modal-barrier"))
                continue;
            auto* shot = new QLabel(this);
            shot->setPixmap(top->grab());
            shot->setGeometry(QRect(mapFromGlobal(top->mapToGlobal(QPoint(0, 0))), top->size()));
            shot->show();
            shot->raise();
        }
    }

    static bool wait(const std::function<bool()>& done, int limitMs = 4000)
    {
        QElapsedTimer timer;
        timer.start();
        while (!done() && timer.elapsed() < limitMs)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return done();
    }

private:
    testing::RecordingStandIn m_standIn;
    std::unique_ptr<ProviderContainer> m_container;
    QWidget* m_page = nullptr;
};

struct CatalogFormsSceneEntry
{
    QString name;
    std::function<QWidget*()> build;
    std::function<void(QWidget*)> prepare;
};

inline std::vector<CatalogFormsSceneEntry> catalogFormsScenes()
{
    using Screen = CatalogFormsScene::Screen;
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
             scene.click(ProductFormPage::kMoreKey);
             scene.click(ProductFormPage::kSubmitKey); // the required fields' messages
         }},
        {QStringLiteral("product-edit"), editProduct, {}},
        {QStringLiteral("product-purchase-history"), editProduct,
         [](QWidget* page) {
             CatalogFormsScene& scene = CatalogFormsScene::of(page);
             scene.click(ProductFormPage::kPurchaseHistoryKey);
             scene.coverWithModal();
         }},
    };
}

} // namespace orvane::screenshots
