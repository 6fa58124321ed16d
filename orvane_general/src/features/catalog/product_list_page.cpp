#include "features/catalog/product_list_page.h"

#include "app/theme_application.h"
#include "catalog/catalog_exception.h"
#include "catalog/category_controller.h"
#include "catalog/product_list_choices.h"
#include "catalog/product_list_controller.h"
#include "catalog/stock_text.h"
#include "features/catalog/catalog_chip.h"
#include "features/catalog/catalog_export_runner.h"
#include "features/catalog/catalog_question.h"
#include "features/catalog/category_breadcrumb.h"
#include "features/catalog/category_chips_browser.h"
#include "features/catalog/category_sidebar.h"
#include "features/catalog/product_insights_strip.h"
#include "features/catalog/stock_adjust_dialog.h"
#include "features/catalog/stock_badge.h"
#include "features/catalog/stock_movements_sheet.h"
#include "nav/routes.h"
#include "platform/async/guarded.h"
#include "platform/router/location.h"
#include "platform/router/router.h"
#include "platform/ui/detached.h"
#include "platform/ui/snack_bar_host.h"
#include "providers/catalog_providers.h"
#include "providers/core_providers.h"
#include "providers/onboarding_providers.h"
#include "onboarding/user_preferences_controller.h"
#include "router/router_provider.h"
#include "widgets/empty_state_view.h"
#include "widgets/error_state_view.h"
#include "widgets/material_icons.h"
#include "widgets/money_text.h"
#include "widgets/orvane_sub_page_app_bar.h"
#include "widgets/paged_list_footer.h"
#include "widgets/progress_spinner.h"
#include "widgets/responsive_layout.h"
#include "widgets/soft_card.h"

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

constexpr int kStockRowHeight = 48;
constexpr int kActionIconSize = 22;

QString typeLabel(ProductType type)
{
    switch (type) {
    case ProductType::goods:
        return QStringLiteral("کالا");
    case ProductType::service:
        return QStringLiteral("خدمت");
    case ProductType::unknown:
        break;
    }
    return QStringLiteral("نامشخص");
}

QToolButton* iconAction(const QString& icon, const QString& tooltip, const QString& key,
                        QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(key);
    button->setToolTip(tooltip);
    button->setAccessibleName(tooltip);
    button->setIcon(
        materialIcon(icon, currentOrvaneTheme().scheme.onSurfaceVariant, kActionIconSize));
    button->setIconSize(QSize(kActionIconSize, kActionIconSize));
    button->setProperty("orvaneIconName", icon);
    button->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0; }"));
    return button;
}

// The menu of an overflow button, opened on click inside the window.
QMenu* overflowMenu(QToolButton* button)
{
    auto* menu = new QMenu(button);
    button->setPopupMode(QToolButton::InstantPopup);
    button->setMenu(menu);
    return menu;
}

QAction* menuEntry(QMenu* menu, const QString& text, const QString& icon, const QString& key)
{
    QAction* action =
        menu->addAction(materialIcon(icon, currentOrvaneTheme().scheme.onSurfaceVariant, 20), text);
    action->setObjectName(key);
    return action;
}

// "غیرفعال" on a small pill of the highest surface colour.
class InactivePill final : public QWidget
{
public:
    explicit InactivePill(QWidget* parent) : QWidget(parent)
    {
        setFont(currentOrvaneTheme().font(TextRole::labelSmall));
        setAccessibleName(text());
    }
    static QString text() { return QStringLiteral("غیرفعال"); }
    QSize sizeHint() const override
    {
        const QFontMetrics metrics(font());
        return {metrics.horizontalAdvance(text()) + 16, metrics.height() + 2};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const OrvaneTheme& theme = currentOrvaneTheme();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath pill;
        pill.addRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
        painter.fillPath(pill, theme.scheme.surfaceContainerHighest);
        painter.setPen(theme.scheme.onSurfaceVariant);
        painter.drawText(rect(), Qt::AlignCenter, text());
    }
};

void clearLayout(QLayout* layout)
{
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
}

} // namespace

QString ProductListPage::rowKey(qint64 id)
{
    return QStringLiteral("product-row-%1").arg(id);
}
QString ProductListPage::inactiveKey(qint64 id)
{
    return QStringLiteral("product-inactive-%1").arg(id);
}
QString ProductListPage::editKey(qint64 id)
{
    return QStringLiteral("product-edit-%1").arg(id);
}
QString ProductListPage::actionsKey(qint64 id)
{
    return QStringLiteral("product-actions-%1").arg(id);
}
QString ProductListPage::deleteKey(qint64 id)
{
    return QStringLiteral("product-delete-%1").arg(id);
}
QString ProductListPage::adjustStockKey(qint64 id)
{
    return QStringLiteral("product-adjust-stock-%1").arg(id);
}
QString ProductListPage::stockHistoryKey(qint64 id)
{
    return QStringLiteral("product-stock-history-%1").arg(id);
}

std::optional<qint64> ProductListPage::categoryFromLocation(const QString& location)
{
    const std::optional<QString> text = queryParameter(location, QStringLiteral("category"));
    if (!text)
        return std::nullopt;
    bool ok = false;
    const qint64 id = text->toLongLong(&ok);
    return ok ? std::optional(id) : std::nullopt;
}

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
    mainColumn->setContentsMargins(int(orvaneTokens().spaceLg), gap, int(orvaneTokens().spaceLg), 0);
    mainColumn->setSpacing(gap);

    m_strip = new ProductInsightsStrip(m_container, [this] { openInsights(); }, main);
    mainColumn->addWidget(m_strip);

    m_search = new QLineEdit(main);
    m_search->setObjectName(kSearchKey);
    m_search->setPlaceholderText(QStringLiteral("جستجوی محصول"));
    m_search->setAccessibleName(m_search->placeholderText());
    m_search->setClearButtonEnabled(true);
    m_search->addAction(
        materialIcon(QStringLiteral("search"), currentOrvaneTheme().scheme.onSurfaceVariant, 20),
        QLineEdit::LeadingPosition);
    connect(m_search, &QLineEdit::textChanged, this, [this] { searchChanged(); });
    mainColumn->addWidget(m_search);

    // The chips browser comes and goes here with the layout.
    m_chipsSlot = new QVBoxLayout;
    m_chipsSlot->setContentsMargins(0, 0, 0, 0);
    mainColumn->addLayout(m_chipsSlot);

    m_breadcrumb = new CategoryBreadcrumb(
        m_tree, m_selectedCategory.value_or(0), [this] { chooseCategory(std::nullopt); },
        [this](qint64 id) { chooseCategory(id); }, kKeyPrefix, main);
    mainColumn->addWidget(m_breadcrumb);

    buildStockRow(mainColumn);

    m_states = new QStackedWidget(main);
    m_loading = new QWidget(m_states);
    m_loading->setObjectName(kLoadingKey);
    auto* loadingLayout = new QVBoxLayout(m_loading);
    loadingLayout->addWidget(new ProgressSpinner(36, m_loading), 0, Qt::AlignCenter);
    m_states->addWidget(m_loading);
    m_errorHost = new QWidget(m_states);
    new QVBoxLayout(m_errorHost);
    m_errorHost->layout()->setContentsMargins(0, 0, 0, 0);
    m_states->addWidget(m_errorHost);
    m_emptyHost = new QWidget(m_states);
    new QVBoxLayout(m_emptyHost);
    m_emptyHost->layout()->setContentsMargins(0, 0, 0, 0);
    m_states->addWidget(m_emptyHost);

    m_list = new QScrollArea(m_states);
    m_list->setObjectName(kListKey);
    m_list->setWidgetResizable(true);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* listContent = new QWidget(m_list);
    auto* listColumn = new QVBoxLayout(listContent);
    listColumn->setContentsMargins(0, int(orvaneTokens().spaceXs), 0, int(orvaneTokens().spaceLg));
    listColumn->setSpacing(int(orvaneTokens().spaceSm));
    m_rows = new QVBoxLayout;
    m_rows->setSpacing(int(orvaneTokens().spaceSm));
    listColumn->addLayout(m_rows);
    m_footer = new PagedListFooter(
        [this] {
            runDetached(
                m_container.read(productListControllerProvider.notifier()).loadMore(true));
        },
        listContent);
    m_footer->setObjectName(kFooterKey);
    m_footer->setOnReachedEnd([this] {
        runDetached(m_container.read(productListControllerProvider.notifier()).loadMore());
    });
    listColumn->addWidget(m_footer);
    listColumn->addStretch(1);
    m_list->setWidget(listContent);
    connect(m_list->verticalScrollBar(), &QScrollBar::valueChanged, this,
            [this] { maybeLoadMore(); });
    m_states->addWidget(m_list);
    mainColumn->addWidget(m_states, 1);

    m_center = new ResponsiveCenter(main, kNarrowMaxWidth, this);
    body->addWidget(m_center, 1);

    m_categorySubscription = m_container.listen(
        productCategoryControllerProvider,
        [this](const auto&, const std::vector<ProductCategory>&) { showCategories(); });
    m_listSubscription = m_container.listen(
        productListControllerProvider,
        [this](const auto&, const ProductListState& next) { showListState(next); });
    showCategories();
    showListState(m_container.read(productListControllerProvider));
    refreshStockChips();

    // Right after start-up, not during it: the controller's filters follow the page's.
    QTimer::singleShot(0, this, [this] { runDetached(start()); });
}

ProductListPage::~ProductListPage() = default;

void ProductListPage::buildAppBar(QVBoxLayout* column)
{
    auto* bar = new OrvaneSubPageAppBar(kTitle, m_container.read(routerProvider).get(), this);
    m_insightsAction =
        iconAction(QStringLiteral("insights"), QStringLiteral("آمار محصولات"), kInsightsActionKey, bar);
    connect(m_insightsAction, &QToolButton::clicked, this, [this] { openInsights(); });
    bar->addAction(m_insightsAction);
    auto* add = iconAction(QStringLiteral("add"), QStringLiteral("محصول جدید"), kAddActionKey, bar);
    connect(add, &QToolButton::clicked, this, [this] { openNew(); });
    bar->addAction(add);
    auto* more = iconAction(QStringLiteral("more_vert"), QStringLiteral("گزینه‌های بیشتر"),
                            kMoreMenuKey, bar);
    QMenu* menu = overflowMenu(more);
    connect(menuEntry(menu, QStringLiteral("مدیریت دسته‌بندی‌ها"), QStringLiteral("category"),
                      kCategoriesMenuKey),
            &QAction::triggered, this, [this] { runDetached(manageCategories()); });
    connect(menuEntry(menu, QStringLiteral("تنظیمات موجودی"), QStringLiteral("inventory"),
                      kStockSettingsMenuKey),
            &QAction::triggered, this, [this] { openStockSettings(); });
    connect(menuEntry(menu, QStringLiteral("ورود از اکسل"), QStringLiteral("upload_file"),
                      kImportMenuKey),
            &QAction::triggered, this, [this] { openImport(); });
    connect(menuEntry(menu, QStringLiteral("خروجی اکسل"), QStringLiteral("download"),
                      kExportMenuKey),
            &QAction::triggered, this, [this] { runDetached(exportProducts()); });
    bar->addAction(more);
    column->addWidget(bar);

    m_permissionSubscription = m_container.listen(
        userPreferencesControllerProvider,
        [this](const auto&, const UserPreferencesState& next) {
            m_insightsAction->setVisible(canSeeProductInsightsIn(next));
        });
    m_insightsAction->setVisible(
        canSeeProductInsightsIn(m_container.read(userPreferencesControllerProvider)));
}

void ProductListPage::buildStockRow(QVBoxLayout* column)
{
    auto* area = new QScrollArea(this);
    area->setObjectName(kStockRowKey);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setFixedHeight(kStockRowHeight);
    area->setStyleSheet(QStringLiteral("QScrollBar:horizontal { height: 4px; }"));
    auto* line = new QWidget(area);
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    m_stockAll = new CatalogChip(QStringLiteral("همه"), {}, line);
    m_stockAll->setObjectName(kStockAllKey);
    connect(m_stockAll, &CatalogChip::clicked, this, [this] { chooseStock(std::nullopt); });
    m_stockLow = new CatalogChip(QStringLiteral("کم‌موجودی"), QStringLiteral("trending_down"), line);
    m_stockLow->setObjectName(kStockLowKey);
    connect(m_stockLow, &CatalogChip::clicked, this,
            [this] { chooseStock(ProductStockFilter::low); });
    m_stockOut =
        new CatalogChip(QStringLiteral("ناموجود"), QStringLiteral("remove_shopping_cart"), line);
    m_stockOut->setObjectName(kStockOutKey);
    connect(m_stockOut, &CatalogChip::clicked, this,
            [this] { chooseStock(ProductStockFilter::out); });
    m_manageChip =
        new CatalogChip(QStringLiteral("مدیریت دسته‌بندی‌ها"), QStringLiteral("settings"), line);
    m_manageChip->setObjectName(kManageChipKey);
    m_manageChip->setToolTip(m_manageChip->text());
    connect(m_manageChip, &CatalogChip::clicked, this, [this] { runDetached(manageCategories()); });
    for (QWidget* chip : {static_cast<QWidget*>(m_stockAll), static_cast<QWidget*>(m_stockLow),
                          static_cast<QWidget*>(m_stockOut), static_cast<QWidget*>(m_manageChip)})
        row->addWidget(chip, 0, Qt::AlignVCenter);
    row->addStretch(1);
    area->setWidget(line);
    column->addWidget(area);
}

QCoro::Task<> ProductListPage::start()
{
    try {
        ProductListController& list = m_container.read(productListControllerProvider.notifier());
        co_await guarded(this, list.resetFilters());
        if (m_initialCategory)
            co_await guarded(this, list.filterByCategory(m_initialCategory));
    } catch (...) {
        // The list's own state shows what went wrong.
    }
}

void ProductListPage::showListState(const ProductListState& state)
{
    if (std::holds_alternative<ProductListLoading>(state)) {
        m_states->setCurrentWidget(m_loading);
        return;
    }
    if (const auto* error = std::get_if<ProductListError>(&state)) {
        clearLayout(m_errorHost->layout());
        auto* view = new ErrorStateView(error->message, [this] {
            runDetached(m_container.read(productListControllerProvider.notifier()).load());
        });
        m_errorHost->layout()->addWidget(view);
        view->show();
        m_states->setCurrentWidget(m_errorHost);
        return;
    }
    const auto& loaded = std::get<ProductListLoaded>(state);
    m_listHasMore = loaded.hasMore;
    m_listLoadMoreFailed = loaded.loadMoreFailed;
    if (loaded.items.empty()) {
        m_shown.clear();
        clearLayout(m_rows);
        refreshEmptyText();
        m_states->setCurrentWidget(m_emptyHost);
        return;
    }
    // A further page adds rows below those shown; anything else draws the list anew.
    const bool extends = !m_shown.empty() && loaded.items.size() >= m_shown.size() &&
                         std::equal(m_shown.begin(), m_shown.end(), loaded.items.begin());
    if (extends)
        appendRows(loaded.items, m_shown.size());
    else
        rebuildRows(loaded.items);
    m_footer->setState(loaded.hasMore, loaded.loadMoreFailed);
    m_states->setCurrentWidget(m_list);
}

void ProductListPage::rebuildRows(const std::vector<Product>& items)
{
    clearLayout(m_rows);
    m_shown.clear();
    m_list->verticalScrollBar()->setValue(0);
    appendRows(items, 0);
}

void ProductListPage::appendRows(const std::vector<Product>& items, size_t from)
{
    for (size_t i = from; i < items.size(); ++i) {
        m_rows->addWidget(productRow(items[i]));
        m_shown.push_back(items[i]);
    }
}

QWidget* ProductListPage::productRow(const Product& product)
{
    const OrvaneTheme& theme = currentOrvaneTheme();
    auto* body = new QWidget;
    auto* row = new QHBoxLayout(body);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* name = new QLabel(product.name, body);
    name->setObjectName(QStringLiteral("product-name"));
    name->setWordWrap(true);
    name->setFont(theme.font(TextRole::titleSmall));
    texts->addWidget(name);
    QStringList subtitle;
    if (product.code && !product.code->isEmpty())
        subtitle << *product.code;
    subtitle << typeLabel(product.type);
    // A code in Latin letters must not turn the line left to right.
    auto* details = new QLabel(QChar(0x200F) + subtitle.join(QStringLiteral(" · ")), body);
    details->setObjectName(QStringLiteral("product-subtitle"));
    details->setProperty("orvaneTone", QStringLiteral("variant"));
    details->setFont(theme.font(TextRole::bodySmall));
    texts->addWidget(details);
    if (!product.isActive) {
        auto* inactive = new InactivePill(body);
        inactive->setObjectName(inactiveKey(product.id));
        inactive->setFixedSize(inactive->sizeHint());
        texts->addWidget(inactive, 0, Qt::AlignLeading);
    }
    row->addLayout(texts, 1);

    auto* figures = new QVBoxLayout;
    figures->setSpacing(4);
    auto* price = new MoneyText(product.salePrice, body);
    price->setFont(theme.font(TextRole::titleMedium));
    figures->addWidget(price, 0, Qt::AlignTrailing);
    if (product.trackStock)
        figures->addWidget(new StockBadge(product, body), 0, Qt::AlignTrailing);
    row->addLayout(figures);

    auto* edit = rowButton(QStringLiteral("edit"), QStringLiteral("ویرایش"), editKey(product.id),
                           body);
    connect(edit, &QToolButton::clicked, this, [this, product] { openEdit(product); });
    row->addWidget(edit, 0, Qt::AlignVCenter);
    auto* more = rowButton(QStringLiteral("more_vert"), QStringLiteral("گزینه‌های بیشتر"),
                           actionsKey(product.id), body);
    // The menu is made when asked for: thousands of rows would otherwise each hold one.
    connect(more, &QToolButton::clicked, this, [this, more, product] { openRowMenu(more, product); });
    row->addWidget(more, 0, Qt::AlignVCenter);

    // Flat with the card's colour: a shadow effect per row would cost a picture of the row
    // each, in memory and in every frame.
    auto* card = new SoftCard(body);
    card->setFlat(true);
    card->setColor(theme.cardColor);
    card->setObjectName(rowKey(product.id));
    card->setPadding(QMargins(16, 10, 8, 10));
    card->setAccessibleName(product.name);
    return card;
}

QToolButton* ProductListPage::rowButton(const QString& icon, const QString& tooltip,
                                        const QString& key, QWidget* parent)
{
    const QColor ink = currentOrvaneTheme().scheme.onSurfaceVariant;
    const QString cacheKey = icon + u'|' + ink.name();
    auto cached = m_rowIcons.constFind(cacheKey);
    if (cached == m_rowIcons.cend())
        cached = m_rowIcons.insert(cacheKey, materialIcon(icon, ink, kActionIconSize));
    auto* button = new QToolButton(parent);
    button->setObjectName(key);
    button->setToolTip(tooltip);
    button->setAccessibleName(tooltip);
    button->setIcon(*cached);
    button->setIconSize(QSize(kActionIconSize, kActionIconSize));
    return button;
}

void ProductListPage::openRowMenu(QToolButton* button, const Product& product)
{
    auto* menu = new QMenu(button);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    if (product.trackStock) {
        connect(menuEntry(menu, QStringLiteral("تعدیل موجودی"), QStringLiteral("tune"),
                          adjustStockKey(product.id)),
                &QAction::triggered, this, [this, product] { runDetached(adjustStock(product)); });
        connect(menuEntry(menu, QStringLiteral("گردش موجودی"), QStringLiteral("history"),
                          stockHistoryKey(product.id)),
                &QAction::triggered, this,
                [this, product] { runDetached(showMovements(product)); });
    }
    connect(menuEntry(menu, QStringLiteral("حذف"), QStringLiteral("delete"), deleteKey(product.id)),
            &QAction::triggered, this, [this, product] { runDetached(deleteProduct(product)); });
    // Below the button, its start edges aligned; the menu keeps itself inside the window.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const QPoint corner = rtl ? button->rect().bottomRight() - QPoint(menu->sizeHint().width(), 0)
                              : button->rect().bottomLeft();
    menu->popup(button->mapToGlobal(corner));
}

void ProductListPage::maybeLoadMore()
{
    QScrollBar* bar = m_list->verticalScrollBar();
    if (m_listHasMore && bar->maximum() > 0 && bar->value() >= bar->maximum() - kLoadMoreDistance)
        runDetached(m_container.read(productListControllerProvider.notifier()).loadMore());
}

void ProductListPage::showCategories()
{
    const std::vector<ProductCategory>& categories =
        m_container.read(productCategoryControllerProvider);
    m_tree = ProductCategoryTree(categories);
    refreshBrowsers();
}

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

void ProductListPage::refreshLayout()
{
    m_wide = windowSizeClassOf(this) == WindowSizeClass::expanded && !m_tree.isEmpty();
    // One browser at a time: both carry the same keys.
    if (m_wide && !m_sidebar) {
        delete m_chips;
        m_sidebar = new CategorySidebar(
            m_tree, false, false, m_selectedCategory,
            CategorySidebar::Callbacks{
                {},
                [this] { runDetached(manageCategories()); },
                [this] { chooseCategory(std::nullopt); },
                [this](const ProductCategory& category) {
                    chooseCategory(categoryAfterTap(m_tree, m_selectedCategory, category));
                }},
            kKeyPrefix, m_sidebarPane);
        m_sidebar->setFixedWidth(kSidebarWidth);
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
        m_chips->setVisible(!categoryChipsView(m_tree, false, false, m_selectedCategory).hidden);
    }
    m_sidebarPane->setVisible(m_wide);
    m_breadcrumb->setVisible(m_wide && m_selectedCategory.has_value());
    m_manageChip->setVisible(!m_wide);
    m_center->setMaxWidth(m_wide ? kWideMaxWidth : kNarrowMaxWidth);
}

void ProductListPage::refreshStockChips()
{
    m_stockAll->setSelected(!m_stockFilter);
    m_stockLow->setSelected(m_stockFilter == ProductStockFilter::low);
    m_stockOut->setSelected(m_stockFilter == ProductStockFilter::out);
}

void ProductListPage::refreshEmptyText()
{
    if (m_states->currentWidget() != m_emptyHost && !m_shown.empty())
        return;
    clearLayout(m_emptyHost->layout());
    const bool filtered =
        !m_search->text().isEmpty() || m_selectedCategory.has_value() || m_stockFilter.has_value();
    EmptyStateView* view =
        filtered ? new EmptyStateView(QStringLiteral("inventory_2"), kNoMatchText)
                 : new EmptyStateView(QStringLiteral("inventory_2"), kEmptyText,
                                      QStringLiteral("افزودن محصول"), [this] { openNew(); });
    m_emptyHost->layout()->addWidget(view);
    view->show();
}

void ProductListPage::searchChanged()
{
    refreshEmptyText();
    m_searchTimer = m_clock.singleShot(kSearchDelay, [this] {
        const QString text = m_search->text();
        runDetached(m_container.read(productListControllerProvider.notifier())
                        .search(text.isEmpty() ? std::nullopt : std::optional(text)));
    });
}

void ProductListPage::chooseCategory(std::optional<qint64> id)
{
    m_selectedCategory = id;
    refreshBrowsers();
    runDetached(m_container.read(productListControllerProvider.notifier()).filterByCategory(id));
}

void ProductListPage::chooseStock(std::optional<ProductStockFilter> chosen)
{
    m_stockFilter = stockFilterAfterChoice(m_stockFilter, chosen);
    refreshStockChips();
    runDetached(
        m_container.read(productListControllerProvider.notifier()).filterByStock(m_stockFilter));
}

void ProductListPage::openInsights()
{
    m_container.read(routerProvider)->go(routes::kProductInsights);
}

void ProductListPage::openNew()
{
    m_container.read(routerProvider)->go(routes::kProductNew);
}

void ProductListPage::openEdit(const Product& product)
{
    runDetached(m_container.read(routerProvider)
                    ->push(routes::withId(routes::kProductEdit, product.id),
                           QVariant::fromValue(product)));
}

void ProductListPage::openStockSettings()
{
    m_container.read(routerProvider)->go(routes::kSettingsInvoicing + QStringLiteral("?tab=stock"));
}

void ProductListPage::openImport()
{
    m_container.read(routerProvider)->go(routes::kProductImport);
}

QCoro::Task<> ProductListPage::manageCategories()
{
    try {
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
    if (m_exporting)
        co_return;
    m_exporting = true;
    ProviderContainer* scope = &m_container;
    co_await guarded(this, runCatalogExport(
                               this,
                               [scope] {
                                   return scope->read(productListControllerProvider.notifier())
                                       .exportProducts();
                               },
                               kExportSavedText, m_container.read(catalogExportSaverProvider)));
    m_exporting = false;
}

QCoro::Task<> ProductListPage::deleteProduct(Product product)
{
    CatalogQuestion confirm;
    confirm.objectName = QStringLiteral("product-delete-dialog");
    confirm.title = QStringLiteral("حذف محصول");
    confirm.message = QStringLiteral("آیا از حذف «") + product.name + QStringLiteral("» مطمئن هستید؟");
    if (product.trackStock && product.stockQuantity.value_or(0) != 0) {
        confirm.note = QStringLiteral("موجودی اولیهٔ این کالا (") +
                       stockText(product.unit, *product.stockQuantity) +
                       QStringLiteral(") هم حذف می‌شود و اگر ارزش‌گذاری شده باشد، سند حسابداری آن "
                                      "با یک سند برگشتی خنثی می‌شود.");
        confirm.noteKey = kDeleteStockNoteKey;
    }
    confirm.noText = QStringLiteral("انصراف");
    confirm.noKey = QStringLiteral("product-delete-cancel");
    confirm.yesText = QStringLiteral("حذف");
    confirm.yesKey = kDeleteConfirmKey;
    const std::optional<bool> sure = co_await guarded(this, askCatalogQuestion(this, confirm));
    if (sure != true)
        co_return;

    QString refusal;
    try {
        co_await guarded(this, m_container.read(productListControllerProvider.notifier())
                                   .deleteProduct(product.id));
        co_return;
    } catch (const CatalogException& refused) {
        refusal = refused.message();
    } catch (...) {
        refusal = QStringLiteral("خطای غیرمنتظره‌ای رخ داد. لطفاً دوباره تلاش کنید.");
    }

    CatalogQuestion refused;
    refused.objectName = kDeleteRefusedKey;
    refused.title = QStringLiteral("حذف ممکن نیست");
    refused.message = refusal;
    refused.noText = QStringLiteral("بستن");
    refused.noKey = QStringLiteral("product-delete-refused-close");
    if (product.isActive) {
        refused.yesText = QStringLiteral("غیرفعال کردن");
        refused.yesKey = kDeactivateKey;
        refused.yesFilled = true;
    }
    const std::optional<bool> deactivate = co_await guarded(this, askCatalogQuestion(this, refused));
    if (deactivate != true)
        co_return;
    SnackBarHost* host = SnackBarHost::of(this);
    try {
        co_await guarded(this, m_container.read(productListControllerProvider.notifier())
                                   .setProductActive(product.id, false));
        if (host)
            host->show(SnackBar{kDeactivatedText, {}, std::chrono::seconds(4)});
    } catch (const CatalogException& failed) {
        if (host)
            host->show(SnackBar{failed.message()});
    } catch (...) {
        if (host)
            host->show(SnackBar{QStringLiteral("خطای غیرمنتظره‌ای رخ داد. لطفاً دوباره تلاش کنید.")});
    }
}

QCoro::Task<> ProductListPage::adjustStock(Product product)
{
    // The adjustment reloads the list itself; the answer needs no more here.
    co_await guarded(this, showStockAdjustDialog(this, m_container, std::move(product)));
}

QCoro::Task<> ProductListPage::showMovements(Product product)
{
    co_await guarded(this, showStockMovementsSheet(this, m_container, std::move(product)));
}

void ProductListPage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    refreshLayout();
}

void ProductListPage::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        m_rowIcons.clear();
    if (event->type() == QEvent::PaletteChange && !m_shown.empty()) {
        const std::vector<Product> shown = m_shown;
        rebuildRows(shown);
    }
}

} // namespace orvane
