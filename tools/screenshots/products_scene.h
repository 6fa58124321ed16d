#pragma once

// The product list of the demo supermarket on a stand-in server of its own, signed in as the
// demo user, for the screenshot scenes of the catalog.

#include "auth/auth_controller.h"
#include "auth/auth_providers.h"
#include "catalog/catalog_providers.h"
#include "catalog/category_controller.h"
#include "catalog/product_list_controller.h"
#include "catalog/product_list_state.h"
#include "features/catalog/product_list_page.h"
#include "features/catalog/product_list_rows.h"
#include "features/catalog/stock_adjust_dialog.h"
#include "features/catalog/stock_movements_sheet.h"
#include "platform/ui/detached.h"
#include "platform/ui/snack_bar_host.h"
#include "stand_in_scene.h"
#include "support/local_scope.h"
#include "widgets/paged_list_view.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QVBoxLayout>

#include <functional>
#include <memory>

namespace orvane::screenshots {

class ProductsScene final : public StandInScene
{
public:
    static inline const QString kMarket = QStringLiteral("سوپرمارکت برادران رضایی");

    ProductsScene() : StandInScene(standin::kDemoMobile, standin::kDemoPassword, kMarket)
    {
        m_page = new ProductListPage(container(), std::nullopt, this);
        layout()->addWidget(m_page);
        new SnackBarHost(this);
    }

    static ProductsScene& of(QWidget* page) { return *static_cast<ProductsScene*>(page); }
    ProductListPage* page() const { return m_page; }

    // Until the list shows rows or settles in another state.
    void loaded()
    {
        wait([this] {
            const ProductListState state = container().read(productListControllerProvider);
            return !std::holds_alternative<ProductListLoading>(state) &&
                   !container().read(productCategoryControllerProvider).empty();
        });
    }

    // The first listed product that tracks stock and holds some.
    std::optional<Product> firstTracked()
    {
        const ProductListState state = container().read(productListControllerProvider);
        if (const auto* loaded = std::get_if<ProductListLoaded>(&state))
            for (const Product& product : loaded->items)
                if (product.trackStock && product.stockQuantity.value_or(0) > 0)
                    return product;
        return std::nullopt;
    }
    qint64 firstTrackedId()
    {
        const std::optional<Product> product = firstTracked();
        return product ? product->id : 0;
    }

    // The stock dialogs of the product's form, over the list.
    void adjustFirstTracked()
    {
        if (const std::optional<Product> product = firstTracked())
            runDetached(showDialogOf<StockAdjustDialog>(m_page, container(), *product));
    }
    void showMovementsOfFirstTracked()
    {
        if (const std::optional<Product> product = firstTracked())
            runDetached(showStockMovementsSheet(m_page, container(), *product));
    }

    // Opens the product's row menu by its drawn button, as a click does.
    QMenu* openRowMenu(qint64 id)
    {
        auto* list = m_page->findChild<PagedListView*>(ProductListPage::kListKey);
        if (!list)
            return nullptr;
        const QModelIndex row = list->indexOfKey(ProductListPage::rowKey(id));
        if (!row.isValid())
            return nullptr;
        list->scrollTo(row);
        const QRect button = list->buttonRect(row, ProductRowDelegate::kActionsButton);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, button.center());
        wait([] { return false; }, 100);
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* menu = qobject_cast<QMenu*>(top); menu && menu->isVisible())
                return menu;
        return nullptr;
    }

    // Chooses the entry `key` of the product's row menu.
    void chooseRowEntry(qint64 id, const QString& key)
    {
        if (QMenu* menu = openRowMenu(id)) {
            if (auto* action = menu->findChild<QAction*>(key))
                action->trigger();
            menu->close();
        }
    }

    // A pop-up is a window of its own: its picture goes over the page where it shows.
    void coverWithMenu(QMenu* menu)
    {
        if (!menu)
            return;
        auto* shot = new QLabel(this);
        shot->setPixmap(menu->grab());
        shot->setGeometry(QRect(mapFromGlobal(menu->pos()), menu->size()));
        shot->show();
    }

    // The keyboard in the list, two rows down.
    void walkTheList()
    {
        auto* list = m_page->findChild<PagedListView*>(ProductListPage::kListKey);
        if (!list)
            return;
        list->setFocus(Qt::TabFocusReason);
        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Down);
    }

private:
    ProductListPage* m_page = nullptr;
};

} // namespace orvane::screenshots
