/*
 * Runs the product list with its search, category and stock filters. The page keeps what the user
 * chose and passes each choice to the list controller, whose new state comes back through a
 * subscription into showListState(). Categories arrive the same way in showCategories(), which
 * rebuilds m_tree and lets refreshLayout() settle whether a sidebar or chips show it. start()
 * brings the controller's filters in line with the page's once the event loop runs. Work that
 * waits, such as deleting or exporting, is done in coroutines started with runDetached().
 */
#include "features/catalog/product_list_page.h"

#include "catalog/catalog_exception.h"
#include "catalog/catalog_providers.h"
#include "catalog/category_controller.h"
#include "catalog/product_list_choices.h"
#include "catalog/product_list_controller.h"
#include "catalog/stock_text.h"
#include "features/catalog/catalog_export_runner.h"
#include "features/catalog/product_insights_strip.h"
#include "features/catalog/product_list_rows.h"
#include "features/catalog/stock_badge.h"
#include "foundation/foundation_providers.h"
#include "nav/routes.h"
#include "platform/async/guarded.h"
#include "platform/router/location.h"
#include "platform/router/router.h"
#include "platform/ui/detached.h"
#include "platform/ui/snack_bar_host.h"
#include "preferences/preferences_providers.h"
#include "preferences/user_preferences_controller.h"
#include "widgets/catalog_chip.h"
#include "widgets/catalog_question.h"
#include "widgets/category_breadcrumb.h"
#include "widgets/category_chips_browser.h"
#include "widgets/category_sidebar.h"
#include "widgets/chip_strip.h"
#include "widgets/empty_state_view.h"
#include "widgets/kit/detail_page.h"
#include "widgets/kit/event_hook.h"
#include "widgets/kit/paged_records.h"
#include "widgets/list_states.h"
#include "widgets/material_icons.h"
#include "widgets/money_text.h"
#include "widgets/orvane_sub_page_app_bar.h"
#include "widgets/paged_list_view.h"
#include "widgets/progress_spinner.h"
#include "widgets/responsive_layout.h"
#include "widgets/router_entry.h"
#include "widgets/search_field.h"
#include "widgets/soft_card.h"
#include "widgets/theme_application.h"

#include <QAction>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvane {

namespace {

QToolButton* iconAction(const QString& icon, const QString& tooltip, const QString& key,
                        QWidget* parent)
{
    QToolButton* button = iconActionButton(icon, tooltip, key, parent);
    // Drops the small arrow that Qt draws on a tool button with a menu, so that the overflow
    // button looks like the plain actions beside it. On a button without a menu the rule changes
    // nothing.
    button->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0; }"));
    return button;
}

// The menu of an overflow button, opened on click inside the window.
QMenu* overflowMenu(QToolButton* button)
{
    // The button is the menu's parent because setMenu() does not take ownership; this way the menu
    // goes when the button does.
    auto* menu = new QMenu(button);
    button->setPopupMode(QToolButton::InstantPopup);
    button->setMenu(menu);
    return menu;
}

// Returns the action so that the caller can connect its triggered signal. The key becomes the
// object name, by which the entry can be found.
QAction* menuEntry(QMenu* menu, const QString& text, const QString& icon, const QString& key)
{
    QAction* action =
        menu->addAction(materialIcon(icon, currentOrvaneTheme().scheme.onSurfaceVariant, 20), text);
    action->setObjectName(key);
    return action;
}

} // namespace

// Reads the category to start with from the query: category=12 gives 12. A missing parameter, an
// empty or non-numeric text such as category=abc, and a number too large for qint64 all give no
// category, so the page opens unfiltered.
std::optional<qint64> ProductListPage::categoryFromLocation(const QString& location)
{
    const std::optional<QString> text = queryParameter(location, QStringLiteral("category"));
    if (!text)
        return std::nullopt;
    bool ok = false;
    const qint64 id = text->toLongLong(&ok);
    return ok ? std::optional(id) : std::nullopt;
}

// The initial category is also the first selection, so the browsers and the breadcrumb show it
// from the start, before start() has filtered the rows. The widgets are built before the
// subscriptions and the first showCategories() and showListState(), since these write to the
// breadcrumb, the records, the manage chip and the centre.
ProductListPage::ProductListPage(ProviderContainer& container,
                                 std::optional<qint64> initialCategory, QWidget* parent)
    : QWidget(parent), m_container(container), m_clock(*container.read(clockProvider)),
      m_initialCategory(initialCategory), m_selectedCategory(initialCategory)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    buildAppBar(column);

    auto* body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    column->addLayout(body, 1);

    // The sidebar at the start side, then its divider.
    m_sidebarPane = new QWidget(this);
    // The extra pixel is for the divider: the sidebar itself is fixed at kSidebarWidth when
    // refreshLayout() puts it in.
    m_sidebarPane->setFixedWidth(kSidebarWidth + 1);
    m_sidebarPane->hide();
    auto* pane = new QHBoxLayout(m_sidebarPane);
    pane->setContentsMargins(0, 0, 0, 0);
    pane->setSpacing(0);
    auto* divider = new QFrame(m_sidebarPane);
    divider->setFrameShape(QFrame::VLine);
    pane->addWidget(divider);
    body->addWidget(m_sidebarPane);

    auto* main = new QWidget;
    auto* mainColumn = new QVBoxLayout(main);
    const int gap = int(orvaneTokens().spaceMd);
    mainColumn->setContentsMargins(int(orvaneTokens().spaceLg), gap, int(orvaneTokens().spaceLg),
                                   0);
    mainColumn->setSpacing(gap);

    // The strip decides by itself whether it shows; the page only tells it where a tap leads,
    // which is the same place as the app bar's insights action.
    m_strip = new ProductInsightsStrip(
        m_container, [this] { openInsights(); }, main);
    mainColumn->addWidget(m_strip);

    m_search = makeSearchField(kSearchKey, QStringLiteral("جستجوی محصول"), main);
    connect(m_search, &QLineEdit::textChanged, this, [this] { searchChanged(); });
    mainColumn->addWidget(m_search);

    // The chips browser comes and goes here with the layout.
    m_chipsSlot = new QVBoxLayout;
    m_chipsSlot->setContentsMargins(0, 0, 0, 0);
    mainColumn->addLayout(m_chipsSlot);

    // The breadcrumb wants a plain id, so no selection becomes 0 here. That value is not seen, as
    // refreshLayout() hides the breadcrumb while nothing is selected.
    m_breadcrumb = new CategoryBreadcrumb(
        m_tree, m_selectedCategory.value_or(0), [this] { chooseCategory(std::nullopt); },
        [this](qint64 id) { chooseCategory(id); }, kKeyPrefix, main);
    mainColumn->addWidget(m_breadcrumb);

    buildStockRow(mainColumn);

    // Only the rows in view are painted: thousands of products cost no more than a screenful.
    auto* model = ProductRowDelegate::makeModel(nullptr);
    m_records = new PagedRecords<Product>({.list = kListKey,
                                           .loading = kLoadingKey,
                                           .footer = kFooterKey,
                                           .bottomPadding = int(orvaneTokens().spaceLg)},
                                          model, ProductRowDelegate::make(*model), main);
    m_list = m_records->list();
    m_list->setAccessibleName(kTitle);
    m_list->setSearchField(m_search);
    // Asks the container for the controller at each call, so the actions below keep no reference
    // to it between two calls.
    const auto products = [this]() -> ProductListController& {
        return m_container.read(productListControllerProvider.notifier());
    };
    // The three things the records ask of the page: the first load, the next page, with a flag
    // that tells a retry, and opening the row that was chosen.
    m_records->setActions([products] { runDetached(products().load()); },
                          [products](bool retry) { runDetached(products().loadMore(retry)); },
                          [this](int row) { openEdit(m_records->item(row)); });
    m_records->setOnEmpty([this] { refreshEmptyText(); });
    // The card itself is not a button: Enter on a row opens it, as its edit button does.
    m_list->setChoosesOnClick(false);
    connect(m_list, &PagedListView::buttonPressed, this,
            [this](const QModelIndex& index, const QString& button, const QRect& anchor) {
                // Copied out of the row, so that what the button starts does not depend on the row
                // staying where it is.
                const Product product = m_records->item(index.row());
                if (button == ProductRowDelegate::kEditButton)
                    openEdit(product);
                else if (button == ProductRowDelegate::kActionsButton)
                    openRowMenu(product, anchor);
            });
    mainColumn->addWidget(m_records, 1);

    m_center = new ResponsiveCenter(main, kNarrowMaxWidth, this);
    // Table rows take the width that cards would leave empty.
    m_center->setExpandedMaxWidth(kTableListWidth);
    body->addWidget(m_center, 1);

    m_categorySubscription = m_container.listen(
        productCategoryControllerProvider,
        [this](const auto&, const std::vector<ProductCategory>&) { showCategories(); });
    m_listSubscription = m_container.listen(
        productListControllerProvider,
        [this](const auto&, const ProductListState& next) { showListState(next); });
    // Both are called by hand for the state that exists already; the subscriptions bring the later
    // ones. showCategories() also ends in refreshLayout(), which creates the first category
    // browser.
    showCategories();
    showListState(m_container.read(productListControllerProvider));
    refreshStockChips();

    // Right after start-up, not during it: the controller's filters follow the page's.
    QTimer::singleShot(0, this, [this] { runDetached(start()); });
    // The rows read the theme as they paint.
    onPaletteChange(this, [this] { m_list->viewport()->update(); });
}

ProductListPage::~ProductListPage() = default;

// Builds the bar with its two direct actions and the overflow menu. The insights action follows
// the same permission test as the strip, so the two ways to the insights page come and go
// together.
void ProductListPage::buildAppBar(QVBoxLayout* column)
{
    auto* bar = new OrvaneSubPageAppBar(kTitle, m_container.read(routerProvider).get(), this);
    m_insightsAction = iconAction(QStringLiteral("insights"), QStringLiteral("آمار محصولات"),
                                  kInsightsActionKey, bar);
    connect(m_insightsAction, &QToolButton::clicked, this, [this] { openInsights(); });
    bar->addAction(m_insightsAction);
    auto* add = iconAction(QStringLiteral("add"), QStringLiteral("محصول جدید"), kAddActionKey, bar);
    connect(add, &QToolButton::clicked, this, [this] { openNew(); });
    bar->addAction(add);
    auto* more = iconAction(QStringLiteral("more_vert"),
                            QStringLiteral("گزینه‌های بیشتر"), kMoreMenuKey, bar);
    QMenu* menu = overflowMenu(more);
    connect(menuEntry(menu, QStringLiteral("مدیریت دسته‌بندی‌ها"),
                      QStringLiteral("category"), kCategoriesMenuKey),
            &QAction::triggered, this, [this] { runDetached(manageCategories()); });
    connect(menuEntry(menu, QStringLiteral("تنظیمات موجودی"), QStringLiteral("inventory"),
                      kStockSettingsMenuKey),
            &QAction::triggered, this, [this] { openStockSettings(); });
    connect(menuEntry(menu, QStringLiteral("ورود از اکسل"), QStringLiteral("upload_file"),
                      kImportMenuKey),
            &QAction::triggered, this, [this] { openImport(); });
    connect(
        menuEntry(menu, QStringLiteral("خروجی اکسل"), QStringLiteral("download"), kExportMenuKey),
        &QAction::triggered, this, [this] { runDetached(exportProducts()); });
    bar->addAction(more);
    column->addWidget(bar);

    m_permissionSubscription = m_container.listen(
        userPreferencesControllerProvider, [this](const auto&, const UserPreferencesState& next) {
            m_insightsAction->setVisible(canSeeProductInsightsIn(next));
        });
    // The listener above covers later changes; this sets the state the button starts with.
    m_insightsAction->setVisible(
        canSeeProductInsightsIn(m_container.read(userPreferencesControllerProvider)));
}

// The three stock chips act as one choice, with no value standing for all products. The manage
// chip shares their row but belongs to the narrow layout: refreshLayout() hides it when the
// sidebar, which has its own way to the categories, is there.
void ProductListPage::buildStockRow(QVBoxLayout* column)
{
    m_stockAll = new CatalogChip(QStringLiteral("همه"), {});
    m_stockAll->setObjectName(kStockAllKey);
    connect(m_stockAll, &CatalogChip::clicked, this, [this] { chooseStock(std::nullopt); });
    m_stockLow =
        new CatalogChip(QStringLiteral("کم‌موجودی"), QStringLiteral("trending_down"));
    m_stockLow->setObjectName(kStockLowKey);
    connect(m_stockLow, &CatalogChip::clicked, this,
            [this] { chooseStock(ProductStockFilter::low); });
    m_stockOut = new CatalogChip(QStringLiteral("ناموجود"), QStringLiteral("remove_shopping_cart"));
    m_stockOut->setObjectName(kStockOutKey);
    connect(m_stockOut, &CatalogChip::clicked, this,
            [this] { chooseStock(ProductStockFilter::out); });
    m_manageChip = new CatalogChip(QStringLiteral("مدیریت دسته‌بندی‌ها"),
                                   QStringLiteral("settings"));
    m_manageChip->setObjectName(kManageChipKey);
    m_manageChip->setToolTip(m_manageChip->text());
    connect(m_manageChip, &CatalogChip::clicked, this, [this] { runDetached(manageCategories()); });
    column->addWidget(scrollingChipRow(
        kStockRowKey, {m_stockAll, m_stockLow, m_stockOut, m_manageChip}, kChipRowHeight));
}

QCoro::Task<> ProductListPage::start()
{
    try {
        ProductListController& list = m_container.read(productListControllerProvider.notifier());
        // The reset must be finished before the category is set, or it would wipe that filter
        // again. It is needed at all because the page starts with an empty search and no stock
        // filter, and the controller may still hold others.
        co_await guarded(this, list.resetFilters());
        if (m_initialCategory)
            co_await guarded(this, list.filterByCategory(m_initialCategory));
    } catch (...) {
        // The list's own state shows what went wrong.
    }
}

void ProductListPage::showListState(const ProductListState& state)
{
    // The function tells the records where a loaded state keeps its items; the other states need
    // nothing from the page.
    m_records->showState(state, [](const ProductListLoaded& loaded) { return loaded.items; });
}

void ProductListPage::openRowMenu(const Product& product, const QRect& anchor)
{
    auto* menu = new QMenu(m_list);
    // A new menu is made for each opening, so it deletes itself on closing instead of piling up
    // under the list.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    connect(menuEntry(menu, QStringLiteral("حذف"), QStringLiteral("delete"), deleteKey(product.id)),
            &QAction::triggered, this, [this, product] { runDetached(deleteProduct(product)); });
    m_list->popupRowMenu(menu, anchor);
}

// Reads the categories from the container instead of taking them from the listener, so the
// constructor can use it for the first state as well. m_tree must be replaced before the browsers
// are refreshed, as they are filled from it.
void ProductListPage::showCategories()
{
    const std::vector<ProductCategory>& categories =
        m_container.read(productCategoryControllerProvider);
    m_tree = ProductCategoryTree(categories);
    refreshBrowsers();
}

// Brings whichever browser exists up to date with the tree and the selection. The breadcrumb is
// filled only for a selection and keeps its old path otherwise, which refreshLayout() then hides;
// that call also notices a tree that has just become empty or gained its first category.
void ProductListPage::refreshBrowsers()
{
    if (m_sidebar)
        m_sidebar->setContent(m_tree, false, m_selectedCategory);
    if (m_chips)
        m_chips->setContent(m_tree, false, m_selectedCategory);
    if (m_selectedCategory)
        m_breadcrumb->setContent(m_tree, *m_selectedCategory);
    refreshLayout();
}

// Chooses between sidebar and chips, and can be called at any time: a browser is made only when
// the one wanted is not there, so resizing within one size class just sets visibility and width
// again. An expanded window without categories counts as narrow, and turns wide when the first
// category arrives.
void ProductListPage::refreshLayout()
{
    m_wide = windowSizeClassOf(this) == WindowSizeClass::expanded && !m_tree.isEmpty();
    // One browser at a time: both carry the same keys.
    if (m_wide && !m_sidebar) {
        delete m_chips;
        m_sidebar = new CategorySidebar(
            m_tree, false, false, m_selectedCategory,
            CategorySidebar::Callbacks{{},
                                       [this] { runDetached(manageCategories()); },
                                       [this] { chooseCategory(std::nullopt); },
                                       [this](const ProductCategory& category) {
                                           chooseCategory(categoryAfterTap(
                                               m_tree, m_selectedCategory, category));
                                       }},
            kKeyPrefix, m_sidebarPane);
        m_sidebar->setFixedWidth(kSidebarWidth);
        // Index 0 puts the sidebar before the divider, which has been in the pane since the
        // constructor.
        static_cast<QHBoxLayout*>(m_sidebarPane->layout())->insertWidget(0, m_sidebar);
        m_sidebar->show();
    } else if (!m_wide && !m_chips) {
        delete m_sidebar;
        CategoryChipsBrowser::Callbacks callbacks;
        callbacks.onAll = [this] { chooseCategory(std::nullopt); };
        callbacks.onCategory = [this](const ProductCategory& category) {
            chooseCategory(categoryAfterTap(m_tree, m_selectedCategory, category));
        };
        m_chips = new CategoryChipsBrowser(m_tree, false, false, m_selectedCategory,
                                           std::move(callbacks), kKeyPrefix);
        m_chipsSlot->addWidget(m_chips);
        // A chips view with nothing to offer starts hidden and leaves no empty row above the stock
        // chips.
        m_chips->setVisible(!categoryChipsView(m_tree, false, false, m_selectedCategory).hidden);
    }
    m_sidebarPane->setVisible(m_wide);
    m_breadcrumb->setVisible(m_wide && m_selectedCategory.has_value());
    m_manageChip->setVisible(!m_wide);
    m_center->setMaxWidth(m_wide ? kWideMaxWidth : kNarrowMaxWidth);
}

// Marks the chip that matches m_stockFilter. An empty filter selects only the first one, since an
// empty optional equals neither low nor out.
void ProductListPage::refreshStockChips()
{
    m_stockAll->setSelected(!m_stockFilter);
    m_stockLow->setSelected(m_stockFilter == ProductStockFilter::low);
    m_stockOut->setSelected(m_stockFilter == ProductStockFilter::out);
}

// Chooses what an empty list says. With a search text, a category or a stock filter it says that
// nothing matches; without them it offers to add a product.
void ProductListPage::refreshEmptyText()
{
    // While rows are shown there is no text to prepare: with 30 rows on screen, typing a letter
    // stops here. The records call back through setOnEmpty(), so the text is made then, from the
    // filters of that moment.
    if (!m_records->states()->showsEmpty() && m_records->model()->rowCount() > 0)
        return;
    const bool filtered =
        !m_search->text().isEmpty() || m_selectedCategory.has_value() || m_stockFilter.has_value();
    EmptyStateView* view =
        filtered ? new EmptyStateView(QStringLiteral("inventory_2"), kNoMatchText)
                 : new EmptyStateView(QStringLiteral("inventory_2"), kEmptyText,
                                      QStringLiteral("افزودن محصول"), [this] { openNew(); });
    m_records->setEmptyView(view);
}

// Runs on each change of the text. The empty text is renewed at once, as its wording depends on
// the field, while the search itself waits for kSearchDelay.
void ProductListPage::searchChanged()
{
    refreshEmptyText();
    m_searchTimer = m_clock.singleShot(kSearchDelay, [this] {
        // Read when the timer fires and not when it was set, so the search gets the field's latest
        // text. An empty field goes on as no search at all.
        const QString text = m_search->text();
        runDetached(m_container.read(productListControllerProvider.notifier())
                        .search(text.isEmpty() ? std::nullopt : std::optional(text)));
    });
}

// The one way in for each category choice: sidebar, chips, breadcrumb and manageCategories() all
// end here, with no id meaning all products. The selection is stored and drawn first, so the
// browsers answer the tap without waiting for the controller.
void ProductListPage::chooseCategory(std::optional<qint64> id)
{
    m_selectedCategory = id;
    refreshBrowsers();
    runDetached(m_container.read(productListControllerProvider.notifier()).filterByCategory(id));
}

void ProductListPage::chooseStock(std::optional<ProductStockFilter> chosen)
{
    // The result may differ from the chip that was tapped, so the chips and the controller are
    // both given m_stockFilter and not the tapped value.
    m_stockFilter = stockFilterAfterChoice(m_stockFilter, chosen);
    refreshStockChips();
    runDetached(
        m_container.read(productListControllerProvider.notifier()).filterByStock(m_stockFilter));
}

// The pages this list opens stack over it, so that their back and their closing return here.
void ProductListPage::openInsights()
{
    runDetached(m_container.read(routerProvider)->push(routes::kProductInsights));
}

void ProductListPage::openNew()
{
    runDetached(m_container.read(routerProvider)->push(routes::kProductNew));
}

// The id goes into the path, and the product of the row travels beside it as the route's extra
// value.
void ProductListPage::openEdit(const Product& product)
{
    runDetached(
        m_container.read(routerProvider)
            ->push(routes::withId(routes::kProductEdit, product.id), QVariant::fromValue(product)));
}

void ProductListPage::openStockSettings()
{
    runDetached(m_container.read(routerProvider)
                    ->push(routes::kSettingsInvoicing + QStringLiteral("?tab=stock")));
}

void ProductListPage::openImport()
{
    runDetached(m_container.read(routerProvider)->push(routes::kProductImport));
}

// The steps build on each other: the push is awaited, then the reload brings the new categories,
// whose listener rebuilds m_tree, and only then is the selection looked up in it. Tested before
// the reload, a deleted category would still be found in the old tree.
QCoro::Task<> ProductListPage::manageCategories()
{
    try {
        // Held as a shared pointer in the coroutine's frame, so the router lives through the wait.
        const std::shared_ptr<Router> router = m_container.read(routerProvider);
        co_await guarded(this, router->push(routes::kProductCategories));
        co_await guarded(this,
                         m_container.read(productCategoryControllerProvider.notifier()).reload());
        // A category deleted meanwhile can no longer filter the list.
        if (m_selectedCategory && !categoryStillIn(m_tree, m_selectedCategory))
            chooseCategory(std::nullopt);
    } catch (...) {
        // The category list keeps what it had.
    }
}

QCoro::Task<> ProductListPage::exportProducts()
{
    // A second click while an export is running does nothing.
    if (m_exporting)
        co_return;
    m_exporting = true;
    // The export gets the container's address, so the function handed to it uses no member of the
    // page when it is called.
    ProviderContainer* scope = &m_container;
    co_await guarded(
        this, runCatalogExport(
                  this,
                  [scope] {
                      return scope->read(productListControllerProvider.notifier()).exportProducts();
                  },
                  kExportSavedText, m_container.read(catalogExportSaverProvider)));
    m_exporting = false;
}

// Asks, deletes, and after a refusal offers to deactivate the product instead. The product is
// taken by value because the coroutine outlives the menu action that started it: a reference could
// dangle after the first wait.
QCoro::Task<> ProductListPage::deleteProduct(Product product)
{
    CatalogQuestion confirm;
    confirm.objectName = QStringLiteral("product-delete-dialog");
    confirm.title = QStringLiteral("حذف محصول");
    confirm.message =
        QStringLiteral("آیا از حذف «") + product.name + QStringLiteral("» مطمئن هستید؟");
    // The note appears only for tracked stock that is not zero. A missing quantity counts as 0 and
    // skips it, so the dereference below always finds a value; 5 and -3 both bring the note.
    if (product.trackStock && product.stockQuantity.value_or(0) != 0) {
        confirm.note =
            QStringLiteral("موجودی اولیهٔ این کالا (") +
            stockText(product.unit, *product.stockQuantity) +
            QStringLiteral(
                ") هم حذف می‌شود و اگر ارزش‌گذاری شده باشد، سند حسابداری آن "
                "با یک سند برگشتی خنثی می‌شود.");
        confirm.noteKey = kDeleteStockNoteKey;
    }
    confirm.noText = QStringLiteral("انصراف");
    confirm.noKey = QStringLiteral("product-delete-cancel");
    confirm.yesText = QStringLiteral("حذف");
    confirm.yesKey = kDeleteConfirmKey;
    confirm.destructive = true;
    const std::optional<bool> sure = co_await guarded(this, askCatalogQuestion(this, confirm));
    // Only a clear yes goes on. A no, and a question that closed without an answer and so came
    // back empty, both differ from true and end here.
    if (sure != true)
        co_return;

    // The reason is stored in the handlers and shown after them, because C++ does not allow
    // co_await inside a catch block.
    QString refusal;
    try {
        co_await guarded(
            this,
            m_container.read(productListControllerProvider.notifier()).deleteProduct(product.id));
        // A successful deletion ends here, so all that follows runs only after a failure.
        co_return;
    } catch (const CatalogException& refused) {
        refusal = refused.message();
    } catch (...) {
        refusal = QStringLiteral(
            "خطای غیرمنتظره‌ای رخ داد. لطفاً دوباره تلاش کنید.");
    }

    CatalogQuestion refused;
    refused.objectName = kDeleteRefusedKey;
    refused.title = QStringLiteral("حذف ممکن نیست");
    refused.message = refusal;
    refused.noText = QStringLiteral("بستن");
    refused.noKey = QStringLiteral("product-delete-refused-close");
    // Deactivating is offered only for a product that is still active; for an inactive one the
    // question just states the reason and can be closed.
    if (product.isActive) {
        refused.yesText = QStringLiteral("غیرفعال کردن");
        refused.yesKey = kDeactivateKey;
        refused.yesFilled = true;
    }
    const std::optional<bool> deactivate =
        co_await guarded(this, askCatalogQuestion(this, refused));
    if (deactivate != true)
        co_return;
    SnackBarHost* host = SnackBarHost::of(this);
    try {
        // Confirmed once the server took it; the list and its categories reload behind.
        co_await guarded(this, m_container.read(productListControllerProvider.notifier())
                                   .setProductActive(product.id, false,
                                                     ProductListController::Reload::inBackground));
        if (host)
            host->show(SnackBar{kDeactivatedText, {}, std::chrono::seconds(4)});
    } catch (const CatalogException& failed) {
        // A catalog error brings its own message; anything else gets the general one below.
        if (host)
            host->show(SnackBar{failed.message()});
    } catch (...) {
        if (host)
            host->show(SnackBar{QStringLiteral(
                "خطای غیرمنتظره‌ای رخ داد. لطفاً دوباره تلاش کنید.")});
    }
}

// A new width can move the window into another size class, so the choice between sidebar and chips
// is checked at each resize.
void ProductListPage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    refreshLayout();
}

} // namespace orvane
