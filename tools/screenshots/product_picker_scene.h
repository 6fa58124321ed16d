#pragma once

// The product picker over a plain page, signed in to the demo supermarket on a stand-in server of
// its own and adding to a new invoice form, for the screenshot scenes of the picker.

#include "auth/auth_controller.h"
#include "auth/auth_providers.h"
#include "catalog/catalog_providers.h"
#include "catalog/category_controller.h"
#include "catalog/category_tree.h"
#include "features/invoicing/product_picker_sheet.h"
#include "invoicing/invoicing_providers.h"
#include "platform/ui/detached.h"
#include "stand_in_scene.h"
#include "support/typing.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace orvane::screenshots {

class ProductPickerScene final : public StandInScene
{
public:
    static inline const QString kMarket = QStringLiteral("سوپرمارکت برادران رضایی");

    // A purchase form may define products from the picker; a sales form may not.
    explicit ProductPickerScene(bool purchase)
        : StandInScene("09120000000", "orvane-demo", kMarket), m_purchase(purchase)
    {
        if (m_purchase)
            m_form = container().listen(purchaseFormControllerProvider(std::nullopt),
                                        [](const auto&, const auto&) {});
        else
            m_form = container().listen(invoiceFormControllerProvider(std::nullopt),
                                        [](const auto&, const auto&) {});
        wait([this] { return !container().read(productCategoryControllerProvider).empty(); });
    }

    ~ProductPickerScene() override
    {
        qDeleteAll(findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
        m_form = {};
    }

    static ProductPickerScene& of(QWidget* page) { return *static_cast<ProductPickerScene*>(page); }

    // Opens the picker over the page and waits for its first list.
    void open(std::optional<ProductPickerSelection> initial = std::nullopt)
    {
        ProductPickerOptions options;
        options.allowQuickCreate = m_purchase;
        options.initialSelection = initial;
        if (m_purchase)
            runDetached(showProductPickerSheet(
                this, container(), purchaseFormControllerProvider(std::nullopt), options));
        else
            runDetached(showProductPickerSheet(
                this, container(), invoiceFormControllerProvider(std::nullopt), options));
        settled();
    }

    ProductPickerSheet* picker() const
    {
        auto* barrier = findChild<QDialog*>(QStringLiteral("modal-barrier"));
        return barrier ? barrier->findChild<ProductPickerSheet*>() : nullptr;
    }

    void settled()
    {
        wait([this] {
            ProductPickerSheet* sheet = picker();
            return sheet && !sheet->controller().state().loading &&
                   !sheet->controller().state().loadingMore;
        });
    }

    // Adds the listed products at these rows, each as often as asked.
    void add(const std::vector<std::pair<int, int>>& rowsAndTimes)
    {
        ProductPickerSheet* sheet = picker();
        if (!sheet)
            return;
        const PagedItems<Product>& items = sheet->controller().state().items;
        for (const auto& [row, times] : rowsAndTimes)
            for (int i = 0; row < int(items.size()) && i < times; ++i)
                sheet->add(items[size_t(row)]);
    }

    // The first top-level category that holds products, chosen as a tap would.
    void browseFirstCategory()
    {
        ProductPickerSheet* sheet = picker();
        if (!sheet)
            return;
        const ProductCategoryTree tree(container().read(productCategoryControllerProvider));
        for (const ProductCategory& root : tree.roots())
            if (tree.totalProductsCount(root.id) > 0) {
                sheet->controller().tapCategory(root.id);
                break;
            }
        settled();
    }

    // Types into the search field and waits for the answer after the pause.
    void search(const QString& text)
    {
        ProductPickerSheet* sheet = picker();
        if (!sheet)
            return;
        auto* field = sheet->findChild<QLineEdit*>(ProductPickerSheet::kSearchKey);
        field->setFocus();
        testing::typeText(field, text);
        QElapsedTimer timer;
        timer.start();
        wait([&] { return timer.elapsed() > kPickerSearchPause.count() + 50; });
        settled();
    }

    // The modal is a window of its own: its picture goes over the page for the grab.
    void coverWithSheet()
    {
        wait([] { return false; }, 300);
        if (auto* overlay = findChild<QDialog*>(QStringLiteral("modal-barrier"))) {
            auto* shot = new QLabel(this);
            shot->setPixmap(overlay->grab());
            shot->setGeometry(rect());
            shot->show();
        }
    }

private:
    bool m_purchase;
    Subscription m_form;
};

struct ProductPickerSceneEntry
{
    QString name;
    bool purchase = false;
    std::function<void(ProductPickerScene&)> prepare;
};

inline std::vector<ProductPickerSceneEntry> productPickerScenes()
{
    return {
        // The frequent products, two of them on the invoice, one twice.
        {QStringLiteral("product-picker"), false,
         [](ProductPickerScene& scene) {
             scene.open();
             scene.add({{0, 2}, {2, 1}});
         }},
        // A category browsed (the breadcrumb shows on the dialog), one product added.
        {QStringLiteral("product-picker-category"), false,
         [](ProductPickerScene& scene) {
             scene.open(ProductPickerSelection{false, std::nullopt});
             scene.browseFirstCategory();
             scene.add({{1, 1}});
         }},
        // A purchase whose search finds nothing in the category: the offer to look everywhere
        // and to define the product.
        {QStringLiteral("product-picker-quick-create"), true,
         [](ProductPickerScene& scene) {
             scene.open(ProductPickerSelection{false, std::nullopt});
             scene.browseFirstCategory();
             scene.search(QStringLiteral("زعفران سرگل"));
         }},
    };
}

} // namespace orvane::screenshots
