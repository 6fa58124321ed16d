#pragma once

// The product list page in a window with its snack bars, signed in to the demo supermarket on the
// stand-in server, with a fake clock and the save dialog of the file-dialogs layer (the test
// answers it).

#include "catalog/catalog_providers.h"
#include "catalog/category_controller.h"
#include "catalog/product_list_controller.h"
#include "features/catalog/product_list_page.h"
#include "features/catalog/product_list_rows.h"
#include "platform/testing/kept_clock.h"
#include "platform/testing/sync_await.h"
#include "platform/time/clock.h"
#include "platform/ui/file_dialogs.h"
#include "platform/ui/snack_bar_host.h"
#include "support/snack_bars.h"
#include "support/stand_in_fixture.h"
#include "support/typing.h"
#include "tools/stand_in_server/request_hold.h"
#include "widgets/catalog_chip.h"
#include "widgets/paged_list_view.h"
#include "widgets/soft_card.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

namespace orvane::testing {

class ProductListFixture : public StandInFixture
{
protected:
    ProductListFixture() { QGuiApplication::setLayoutDirection(Qt::RightToLeft); }

    // The page first: what it awaits reads the clock and the scope.
    ~ProductListFixture() override
    {
        window.reset();
        processEvents(5);
        program.reset();
    }

    // The page in a window `width` wide, once the first page of products is shown.
    void open(int width, std::optional<qint64> category = std::nullopt)
    {
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        page = new ProductListPage(*program, category, window.get());
        layout->addWidget(page);
        snackBars = new SnackBarHost(window.get(), clock);
        window->resize(width, 800);
        window->show();
        awaitSettled();
        ASSERT_TRUE(driveUntil([&] { return !categories().state().empty(); }));
        processEvents(5);
    }

    ProductListController& list()
    {
        return program->read(productListControllerProvider.notifier());
    }
    ProductCategoryController& categories()
    {
        return program->read(productCategoryControllerProvider.notifier());
    }
    ProductListState listState() { return program->read(productListControllerProvider); }

    // Until the list has left its loading state.
    void awaitSettled()
    {
        ASSERT_TRUE(
            driveUntil([&] { return !std::holds_alternative<ProductListLoading>(listState()); }));
        processEvents();
    }
    std::vector<Product> items()
    {
        const ProductListState state = listState();
        const auto* loaded = std::get_if<ProductListLoaded>(&state);
        return loaded ? loaded->items.toVector() : std::vector<Product>{};
    }

    qint64 categoryNamed(const QString& name)
    {
        for (const ProductCategory& category : categories().state())
            if (category.name == name)
                return category.id;
        ADD_FAILURE() << "no category " << name.toStdString();
        return 0;
    }

    // The one the user sees: a screen drops replaced widgets on a later turn, hidden.
    template<typename W = QWidget> W* find(const QString& key)
    {
        const QList<W*> all = window->findChildren<W*>(key);
        for (W* widget : all)
            if (widget->isVisible())
                return widget;
        if (all.isEmpty())
            ADD_FAILURE() << "no widget " << key.toStdString();
        return all.isEmpty() ? nullptr : all.front();
    }
    bool shown(const QString& key)
    {
        const QList<QWidget*> all = window->findChildren<QWidget*>(key);
        return std::any_of(all.begin(), all.end(), [](QWidget* w) { return w->isVisible(); });
    }
    void click(const QString& key)
    {
        auto* button = find<QAbstractButton>(key);
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->isVisible()) << key.toStdString() << " is hidden";
        QTest::mouseClick(button, Qt::LeftButton);
        processEvents();
    }
    // A menu entry, by its key, as choosing it does. A row's menu is made when its button is
    // pressed: an entry ending in a product id opens that row's menu first.
    void choose(const QString& key)
    {
        auto* action = window->findChild<QAction*>(key);
        static const QRegularExpression rowEntry(QStringLiteral("-(\\d+)$"));
        if (const QRegularExpressionMatch match = rowEntry.match(key);
            !action && match.hasMatch()) {
            pressRowButton(match.captured(1).toLongLong(), ProductRowDelegate::kActionsButton);
            action = window->findChild<QAction*>(key);
        }
        ASSERT_NE(action, nullptr) << "no menu entry " << key.toStdString();
        auto* menu = qobject_cast<QMenu*>(action->parent());
        action->trigger();
        if (menu)
            menu->close();
        processEvents();
    }

    PagedListView* listView() { return find<PagedListView>(ProductListPage::kListKey); }
    // The keys of the product rows, top to bottom.
    std::vector<QString> rows()
    {
        std::vector<QString> keys;
        PagedListView* view = listView();
        if (!view || !view->isVisible())
            return keys;
        QAbstractItemModel* model = view->model();
        for (int row = 0; row < model->rowCount(); ++row)
            keys.push_back(model->index(row, 0).data(PagedListView::kKeyRole).toString());
        return keys;
    }
    // The row of the product, when the list shows one.
    QModelIndex rowOf(qint64 id)
    {
        PagedListView* view = listView();
        return view && view->isVisible() ? view->indexOfKey(ProductListPage::rowKey(id))
                                         : QModelIndex();
    }
    // Whether the product's row draws the part `key` (its badge, its inactive pill).
    bool rowShows(qint64 id, const QString& key)
    {
        const QModelIndex row = rowOf(id);
        return row.isValid() && row.data(PagedListView::kPartKeysRole).toStringList().contains(key);
    }
    QString badgeText(qint64 id)
    {
        return rowOf(id).data(ProductRowDelegate::kStockBadgeTextRole).toString();
    }
    // Clicks a button drawn on the product's row, scrolled into view first.
    void pressRowButton(qint64 id, const QString& button)
    {
        PagedListView* view = listView();
        ASSERT_NE(view, nullptr);
        const QModelIndex row = rowOf(id);
        ASSERT_TRUE(row.isValid()) << "no row for product " << id;
        view->scrollTo(row);
        processEvents();
        const QRect at = view->buttonRect(row, button);
        ASSERT_FALSE(at.isEmpty());
        ASSERT_TRUE(view->viewport()->rect().contains(at)) << "the button is out of view";
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at.center());
        processEvents();
    }

    // The open modal's content root (dialogs and sheets are windows of their own).
    static QWidget* modal()
    {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible() && top->objectName() == QStringLiteral("modal-barrier"))
                return top;
        return nullptr;
    }
    template<typename W = QWidget> static W* inModal(const QString& key)
    {
        QWidget* open = modal();
        if (!open)
            return nullptr;
        const QList<W*> all = open->findChildren<W*>(key);
        for (W* widget : all)
            if (widget->isVisible())
                return widget;
        return all.isEmpty() ? nullptr : all.front();
    }

    static QFileDialog* saveDialog()
    {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<QFileDialog*>(widget); dialog && dialog->isVisible())
                return dialog;
        return nullptr;
    }

    QString snackText() { return testing::snackTextOf(snackBars); }

    FakeClock& clock = testing::keptFakeClock();
    // The chooser goes through the system's save dialog over this window.
    std::unique_ptr<ProviderContainer> program =
        signedInTo(kDemoMarket,
                   {clockProvider.overrideWithValue(static_cast<Clock*>(&clock)),
                    catalogSaveLocationChooserProvider.overrideWithValue(CatalogSaveLocationChooser(
                        [this](CatalogSaveRequest request) -> QCoro::Task<std::optional<QString>> {
                            saveRequests.push_back(request);
                            return chooseSaveFile(
                                window.get(),
                                SaveFileRequest{request.title, QStringLiteral("فایل اکسل (*.xlsx)"),
                                                request.proposedName, request.extension});
                        }))});
    std::vector<CatalogSaveRequest> saveRequests;
    std::unique_ptr<QWidget> window;
    ProductListPage* page = nullptr;
    SnackBarHost* snackBars = nullptr;
};

} // namespace orvane::testing
