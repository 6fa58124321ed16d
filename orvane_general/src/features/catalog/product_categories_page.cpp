#include "features/catalog/product_categories_page.h"

#include "catalog/catalog_exception.h"
#include "catalog/catalog_providers.h"
#include "catalog/category_controller.h"
#include "features/catalog/catalog_export_runner.h"
#include "features/catalog/product_category_dialog.h"
#include "foundation/foundation_providers.h"
#include "nav/routes.h"
#include "platform/async/guarded.h"
#include "platform/router/router.h"
#include "platform/ui/after_next_frame.h"
#include "platform/ui/detached.h"
#include "platform/ui/modal.h"
#include "platform/ui/snack_bar_host.h"
#include "widgets/empty_state_view.h"
#include "widgets/kit/dialog_parts.h"
#include "widgets/layout_clearing.h"
#include "widgets/material_icons.h"
#include "widgets/orvane_sub_page_app_bar.h"
#include "widgets/router_entry.h"
#include "widgets/soft_card.h"
#include "widgets/theme_application.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvane {

namespace {

constexpr int kCategoryPageSpacing = 16;

} // namespace

ProductCategoriesPage::ProductCategoriesPage(ProviderContainer& container, CatalogExportSaver saver,
                                             QWidget* parent)
    : QWidget(parent), m_container(container), m_saver(std::move(saver)),
      m_clock(*container.read(clockProvider))
{
    setObjectName(QStringLiteral("product-categories-page"));
    setLayoutDirection(Qt::RightToLeft);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_bar = new OrvaneSubPageAppBar(kTitle, m_container.read(routerProvider).get(), this);
    column->addWidget(m_bar);
    buildActions();

    m_states = new QStackedWidget(this);
    m_empty = new EmptyStateView(
        QStringLiteral("category"), kEmptyText,
        QStringLiteral("افزودن اولین دسته‌بندی"),
        [this] { runDetached(addRoot()); }, m_states);
    m_states->addWidget(m_empty);

    m_content = new QWidget(m_states);
    m_contentLayout = new QHBoxLayout(m_content);
    m_contentLayout->setSpacing(kCategoryPageSpacing);
    m_treeColumn = new QWidget;
    auto* treeLayout = new QVBoxLayout(m_treeColumn);
    treeLayout->setContentsMargins(0, 0, 0, 0);
    treeLayout->setSpacing(0);
    m_toolbar = new CategoryToolbar(
        [this](const QString& text) {
            m_search = text;
            refresh();
        },
        [this](bool emptyOnly) {
            m_emptyOnly = emptyOnly;
            refresh();
        },
        [this] {
            m_expanded = toggledAllCategories(m_tree, m_expanded);
            refresh();
        },
        m_treeColumn);
    treeLayout->addWidget(m_toolbar);
    m_listStates = new QStackedWidget(m_treeColumn);
    m_list = new PagedListView(m_listStates);
    m_list->setObjectName(kListKey);
    m_list->setAccessibleName(kTitle);
    const auto narrow = [this] { return !m_wide; };
    m_model = CategoryRowDelegate::makeModel([this] { return m_wide ? m_selected : std::nullopt; },
                                             [this] { return m_highlighted; }, narrow, m_list);
    m_list->setModel(m_model);
    m_list->setItemDelegate(CategoryRowDelegate::make(*m_model, narrow, m_list));
    m_list->setUniformItemSizes(true);
    m_list->verticalScrollBar()->setSingleStep(CategoryRowDelegate::kHeight / 2);
    connect(m_list, &PagedListView::rowChosen, this, [this](const QModelIndex& index) {
        if (index.isValid())
            tapped(m_model->item(index.row()).category);
    });
    connect(m_list, &PagedListView::buttonPressed, this,
            [this](const QModelIndex& index, const QString& button, const QRect&) {
                if (!index.isValid())
                    return;
                const CategoryListRow& row = m_model->item(index.row());
                if (button == CategoryRowDelegate::kToggleButton)
                    toggle(row.category.id);
                else
                    tapped(row.category);
            });
    openCategoriesByArrows(m_list, *m_model, [this](qint64 id) { toggle(id); });
    m_listStates->addWidget(m_list);
    auto* noMatch = new QLabel(kNoMatchText, m_listStates);
    noMatch->setObjectName(kNoMatchKey);
    noMatch->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    noMatch->setContentsMargins(16, 32, 16, 16);
    noMatch->setProperty("orvaneTone", QStringLiteral("variant"));
    noMatch->setWordWrap(true);
    m_noMatch = noMatch;
    m_listStates->addWidget(m_noMatch);
    treeLayout->addWidget(m_listStates, 1);
    m_treeCard = new SoftCard(m_treeColumn, m_content);
    m_treeCard->setPadding(QMargins(0, 0, 0, 0));
    // Flat: a drop shadow's effect would render and blur the whole list again on every keystroke.
    m_treeCard->setFlat(true);
    m_contentLayout->addWidget(m_treeCard, 1);

    m_details = new SoftCard(nullptr, m_content);
    m_details->setObjectName(kDetailsKey);
    m_details->setFixedWidth(kDetailsWidth);
    m_details->setPadding(QMargins(0, 0, 0, 0));
    auto* detailsScroll = new QScrollArea;
    detailsScroll->setFrameShape(QFrame::NoFrame);
    detailsScroll->setWidgetResizable(true);
    detailsScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The card's colour shows through.
    detailsScroll->viewport()->setAutoFillBackground(false);
    detailsScroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    auto* detailsBody = new QWidget(detailsScroll);
    detailsBody->setAutoFillBackground(false);
    m_detailsLayout = new QVBoxLayout(detailsBody);
    m_detailsLayout->setContentsMargins(0, 0, 0, 0);
    m_detailsLayout->setSpacing(8);
    detailsScroll->setWidget(detailsBody);
    m_details->setChild(detailsScroll);
    m_contentLayout->addWidget(m_details);
    m_states->addWidget(m_content);
    column->addWidget(m_states, 1);

    m_categories = m_container.listen(productCategoryControllerProvider,
                                      [this](const auto&, const std::vector<ProductCategory>&) {
                                          m_listChanged = true;
                                          refresh();
                                      });
    refresh();
}

ProductCategoriesPage::~ProductCategoriesPage()
{
    m_highlightTimer.cancel();
}

void ProductCategoriesPage::buildActions()
{
    // Both forms exist; the width decides which one shows.
    m_actions = new QWidget(m_bar);
    auto* row = new QHBoxLayout(m_actions);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    const OrvaneColorScheme& s = currentOrvaneTheme().scheme;
    struct Action
    {
        QString key;
        QString icon;
        QString text;
        std::function<void()> run;
    };
    const std::vector<Action> actions = {
        {kImportKey, QStringLiteral("upload_file"), QStringLiteral("ورود از اکسل"),
         [this] { openImport(); }},
        {kExportKey, QStringLiteral("download"), QStringLiteral("خروجی اکسل"),
         [this] { runDetached(exportCategories()); }},
        {kAddRootKey, QStringLiteral("add"), QStringLiteral("دسته‌بندی جدید"),
         [this] { runDetached(addRoot()); }},
    };
    for (const Action& action : actions) {
        const bool filled = action.key == kAddRootKey;
        auto* wide = new QPushButton(action.text, m_actions);
        wide->setObjectName(action.key);
        wide->setProperty("wideAction", true);
        if (!filled)
            wide->setProperty("orvaneVariant", QStringLiteral("text"));
        wide->setIcon(materialIcon(action.icon, filled ? s.onPrimary : s.primary, 18));
        connect(wide, &QPushButton::clicked, this, action.run);
        row->addWidget(wide);
        auto* narrow = new QToolButton(m_actions);
        narrow->setObjectName(action.key);
        narrow->setProperty("wideAction", false);
        narrow->setIcon(materialIcon(action.icon, s.onSurfaceVariant, 22));
        narrow->setIconSize(QSize(22, 22));
        narrow->setToolTip(action.text);
        narrow->setAccessibleName(action.text);
        narrow->setAutoRaise(true);
        connect(narrow, &QToolButton::clicked, this, action.run);
        row->addWidget(narrow);
    }
    m_bar->addAction(m_actions);
}

void ProductCategoriesPage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if ((event->size().width() >= kWideBreakpoint) != m_wide)
        refresh();
}

void ProductCategoriesPage::refresh()
{
    // The tree and its totals change only with the list; a keystroke reuses them.
    if (m_listChanged) {
        m_listChanged = false;
        m_tree = ProductCategoryTree(m_container.read(productCategoryControllerProvider));
        m_totals = m_tree.totalProductCounts();
        ++m_treeVersion;
    }
    if (!m_autoExpanded && !m_tree.isEmpty()) {
        m_autoExpanded = true;
        m_expanded.unite(firstFillExpansion(m_tree));
    }

    const bool wide = width() >= kWideBreakpoint;
    if (wide != m_wide || !m_actions->property("shaped").toBool()) {
        m_wide = wide;
        m_actions->setProperty("shaped", true);
        for (QAbstractButton* button : m_actions->findChildren<QAbstractButton*>())
            button->setVisible(button->property("wideAction").toBool() == m_wide);
        m_contentLayout->setContentsMargins(
            m_wide ? QMargins(kCategoryPageSpacing, kCategoryPageSpacing, kCategoryPageSpacing,
                              kCategoryPageSpacing)
                   : QMargins());
        m_details->setVisible(m_wide);
    }

    if (m_tree.isEmpty()) {
        m_rows.clear();
        m_states->setCurrentWidget(m_empty);
        return;
    }
    m_states->setCurrentWidget(m_content);

    const bool filtering = categoryFilterActive(m_search, m_emptyOnly);
    m_rows = categoryListRows(m_tree, m_totals, m_expanded, m_search, m_emptyOnly);
    // Open-all / close-all is hidden while filtering: its label is worked out only without one.
    m_toolbar->show(m_tree, m_emptyOnly, filtering, int(m_rows.size()),
                    !filtering && allCategoriesExpanded(m_tree, m_expanded));
    m_listStates->setCurrentWidget(m_rows.empty() ? m_noMatch : static_cast<QWidget*>(m_list));
    // The keyboard stays on its category when rows open or close around it.
    const QModelIndex current = m_list->currentIndex();
    const std::optional<qint64> kept =
        current.isValid() ? std::optional(m_model->item(current.row()).category.id) : std::nullopt;
    m_model->setItems(PagedItems<CategoryListRow>(m_rows));
    for (size_t row = 0; kept && row < m_rows.size(); ++row)
        if (m_rows[row].category.id == *kept)
            m_list->setCurrentIndex(m_model->index(int(row)));
    m_list->viewport()->update();
    refreshDetails();
}

void ProductCategoriesPage::refreshDetails()
{
    if (!m_wide)
        return;
    const std::optional<ProductCategory> selected =
        m_selected ? m_tree.byId(*m_selected) : std::nullopt;
    // The pane depends on the selection and the tree only: a search leaves it as it is.
    const std::pair<std::optional<qint64>, quint64> shownFor{
        selected ? std::optional(selected->id) : std::nullopt, m_treeVersion};
    if (m_detailsShownFor == shownFor)
        return;
    m_detailsShownFor = shownFor;
    clearLayout(m_detailsLayout);
    // Shown at once, so the pane never lags a frame behind the selection.
    const auto add = [this](QWidget* part) {
        m_detailsLayout->addWidget(part);
        part->show();
    };
    if (!selected) {
        add(new OverviewPane(m_tree, m_totals));
        return;
    }
    add(new CategorySummary(*selected, m_tree, m_totals, kCategoryPageSpacing));
    const ProductCategory category = *selected;
    add(new ActionTiles(canAddSubcategory(m_tree, category.id), [this, category](RowAction action) {
        runDetached(runAction(action, category));
    }));
    m_detailsLayout->addStretch(1);
}

void ProductCategoriesPage::toggle(qint64 id)
{
    if (!m_expanded.remove(id))
        m_expanded.insert(id);
    refresh();
}

void ProductCategoriesPage::tapped(const ProductCategory& category)
{
    if (m_wide) {
        m_selected = category.id;
        refresh();
        return;
    }
    runDetached(openActionsSheet(category));
}

QCoro::Task<> ProductCategoriesPage::openActionsSheet(ProductCategory category)
{
    try {
        const ProductCategoryTree tree = m_tree;
        const QHash<qint64, qint64> totals = m_totals;
        const bool canAdd = canAddSubcategory(tree, category.id);
        const std::optional<RowAction> chosen = co_await guarded(
            this,
            showSheet<RowAction>(
                this, [category, tree, totals, canAdd](ModalCloser<RowAction> closer) -> QWidget* {
                    auto* content = new QWidget;
                    content->setObjectName(kActionsSheetKey);
                    content->setLayoutDirection(Qt::RightToLeft);
                    auto* column = new QVBoxLayout(content);
                    column->setContentsMargins(0, 0, 0, 8);
                    column->addWidget(
                        new CategorySummary(category, tree, totals, kCategoryPageSpacing));
                    column->addWidget(new ActionTiles(
                        canAdd, [closer](RowAction action) { closer.close(action); }));
                    column->addSpacing(8);
                    return content;
                }));
        // The action runs once the sheet has gone.
        if (chosen)
            co_await guarded(this, runAction(*chosen, category));
    } catch (...) {
        // The sheet only offers choices; nothing of it can fail in a way worth telling.
    }
}

QCoro::Task<> ProductCategoriesPage::runAction(RowAction action, ProductCategory category)
{
    switch (action) {
    case RowAction::addChild:
        co_await openDialog(std::nullopt, category.id);
        break;
    case RowAction::rename:
    case RowAction::move:
        co_await openDialog(category, std::nullopt);
        break;
    case RowAction::viewProducts:
        m_container.read(routerProvider)
            ->replace(routes::kProducts + QStringLiteral("?category=") +
                      QString::number(category.id));
        break;
    case RowAction::delete_:
        co_await deleteCategory(category);
        break;
    }
}

QCoro::Task<> ProductCategoriesPage::addRoot()
{
    co_await openDialog(std::nullopt, std::nullopt);
}

QCoro::Task<> ProductCategoriesPage::openDialog(std::optional<ProductCategory> editing,
                                                std::optional<qint64> initialParentId)
{
    try {
        const std::optional<ProductCategory> saved = co_await guarded(
            this, showDialogOf<ProductCategoryDialog>(
                      this, m_container,
                      ProductCategoryDialog::Opening{std::move(editing), initialParentId}));
        if (saved)
            reveal(saved->id);
    } catch (...) {
        // The dialog reports its own failures.
    }
}

void ProductCategoriesPage::reveal(qint64 id)
{
    m_listChanged = true;
    m_tree = m_container.read(productCategoryControllerProvider.notifier()).tree();
    for (const qint64 ancestor : m_tree.ancestorIds(id))
        m_expanded.insert(ancestor);
    m_toolbar->clearSearch();
    m_search.clear();
    m_emptyOnly = false;
    m_selected = id;
    m_highlighted = id;
    m_highlightTimer = m_clock.singleShot(kHighlightFor, [page = QPointer(this)] {
        if (!page)
            return;
        page->m_highlighted.reset();
        page->refresh();
    });
    refresh();
    afterNextFrame(this, [this, id] {
        if (!m_list->isVisible())
            return;
        for (size_t index = 0; index < m_rows.size(); ++index) {
            if (m_rows[index].category.id != id)
                continue;
            QScrollBar* bar = m_list->verticalScrollBar();
            const int target = categoryRevealOffset(int(index), CategoryRowDelegate::kHeight,
                                                    m_list->viewport()->height(), bar->maximum());
            auto* slide = new QPropertyAnimation(bar, "value", bar);
            slide->setDuration(250);
            slide->setEasingCurve(QEasingCurve::OutCubic);
            slide->setStartValue(bar->value());
            slide->setEndValue(target);
            slide->start(QAbstractAnimation::DeleteWhenStopped);
            break;
        }
    });
}

QCoro::Task<> ProductCategoriesPage::deleteCategory(ProductCategory category)
{
    DestructiveQuestion question{.key = QStringLiteral("product-category-delete-dialog"),
                                 .title = QStringLiteral("حذف دسته‌بندی"),
                                 .message = categoryDeleteQuestion(category),
                                 .yesText = QStringLiteral("حذف"),
                                 .yesKey = kConfirmDeleteKey,
                                 .noKey = QStringLiteral("product-category-cancel-delete"),
                                 .danger = true};
    try {
        if (!co_await guarded(this, confirmDestructive(this, std::move(question))))
            co_return;
        co_await guarded(this, m_container.read(productCategoryControllerProvider.notifier())
                                   .deleteCategory(category.id));
        if (m_selected == category.id) {
            m_selected.reset();
            refresh();
        }
    } catch (const CatalogException& refused) {
        if (SnackBarHost* host = SnackBarHost::of(this)) {
            host->hideCurrent();
            host->show(SnackBar{refused.message()});
        }
    } catch (...) {
        // Any other failure leaves the list as it was.
    }
}

QCoro::Task<> ProductCategoriesPage::exportCategories()
{
    if (m_exporting)
        co_return;
    m_exporting = true;
    ProductCategoryController* categories =
        &m_container.read(productCategoryControllerProvider.notifier());
    try {
        co_await guarded(this, runCatalogExport(
                                   this, [categories] { return categories->exportCategories(); },
                                   kExportedText, m_saver));
    } catch (...) {
        // runCatalogExport reports every failure itself.
    }
    m_exporting = false;
}

void ProductCategoriesPage::openImport()
{
    runDetached(m_container.read(routerProvider)->push(routes::kProductImport));
}

} // namespace orvane
