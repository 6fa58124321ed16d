/*
 * Lets the user choose a category, choose none, or create one and take it at once, then closes the
 * sheet with that answer. The constructor builds the widgets a single time. `render` refills the
 * list from the controller's tree, the search text and the set of opened ids, and it is called
 * again whenever one of these changes. The close button dismisses the sheet without a result.
 */
#include "features/catalog/category_tree_picker.h"

#include "catalog/catalog_providers.h"
#include "catalog/category_controller.h"
#include "catalog/category_page_view.h"
#include "features/catalog/category_list_rows.h"
#include "features/catalog/picker_row.h"
#include "features/catalog/product_categories_parts.h"
#include "features/catalog/product_category_dialog.h"
#include "platform/async/guarded.h"
#include "platform/ui/detached.h"
#include "widgets/material_icons.h"
#include "widgets/search_field.h"
#include "widgets/theme_application.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvane {

namespace {

// Mouse events pass through the label, so a click on the icon reaches the row it sits in.
QLabel* pickerLeadingIcon(const QString& icon, const QColor& color)
{
    auto* label = new QLabel;
    label->setPixmap(materialIcon(icon, color, 22).pixmap(22, 22));
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

} // namespace

CategoryTreePicker::CategoryTreePicker(ProviderContainer& container, std::optional<qint64> chosen,
                                       ModalCloser<CategoryPickResult> closer, QWidget* parent)
    : QWidget(parent), m_container(container), m_chosen(chosen), m_closer(std::move(closer))
{
    setObjectName(QStringLiteral("category-picker"));
    // The children inherit this direction, the list included, and the arrow keys depend on it:
    // here Left opens a category and Right closes it.
    setLayoutDirection(Qt::RightToLeft);
    setMaximumHeight(kMaxHeight);
    const OrvaneTheme& theme = currentOrvaneTheme();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 12, 8, 8);
    column->setSpacing(8);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(12, 0, 0, 0);
    auto* title = new QLabel(kTitle, this);
    title->setFont(theme.font(TextRole::titleMedium));
    header->addWidget(title, 1);
    auto* close =
        categoryIconButton(QStringLiteral("close"), QStringLiteral("بستن"), kCloseKey, this);
    connect(close, &QToolButton::clicked, this, [this] { m_closer.dismiss(); });
    header->addWidget(close);
    column->addLayout(header);

    auto* searchRow = new QHBoxLayout;
    searchRow->setContentsMargins(8, 0, 8, 0);
    searchRow->setSpacing(4);
    m_searchField =
        makeSearchField(kSearchKey, QStringLiteral("جستجوی دسته‌بندی"), this);
    // The field's own clear button is off because `m_clear` beside it does that job.
    m_searchField->setClearButtonEnabled(false);
    searchRow->addWidget(m_searchField, 1);
    m_clear = categoryIconButton(QStringLiteral("close"), QStringLiteral("پاک کردن"),
                                 QStringLiteral("category-picker-search-clear"), this);
    m_clear->hide();
    searchRow->addWidget(m_clear);
    column->addLayout(searchRow);
    connect(m_searchField, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_search = text;
        m_clear->setVisible(!text.isEmpty());
        render();
    });
    // Clearing goes through the field, so the `textChanged` handler above resets `m_search`, hides
    // this button and renders, just as for typed text.
    connect(m_clear, &QToolButton::clicked, this, [this] { m_searchField->clear(); });

    // The fixed rows, the list and the empty text share one scrolled body, so they move together.
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* body = new QWidget(scroll);
    auto* bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(0, 0, 0, 0);
    bodyColumn->setSpacing(0);

    m_fixedRows = new QWidget(body);
    auto* fixed = new QVBoxLayout(m_fixedRows);
    fixed->setContentsMargins(0, 0, 0, 0);
    fixed->setSpacing(0);
    // Closes with a result whose id is empty. That is not the same as dismissing, so a caller can
    // tell "no category" from "no answer".
    auto* none = new PickerRow(
        kNoCategory, !m_chosen, 0,
        pickerLeadingIcon(QStringLiteral("layers_clear"), theme.scheme.onSurfaceVariant),
        [this] { m_closer.close(CategoryPickResult{std::nullopt}); });
    none->setObjectName(kNoneKey);
    fixed->addWidget(none);
    auto* create = new PickerRow(QStringLiteral("دسته‌بندی جدید"), false, 0,
                                 pickerLeadingIcon(QStringLiteral("add"), theme.scheme.primary),
                                 [this] { runDetached(quickCreate()); });
    create->setObjectName(kCreateKey);
    fixed->addWidget(create);
    bodyColumn->addWidget(m_fixedRows);

    m_list = new PagedListView(body);
    m_list->setObjectName(QStringLiteral("category-picker-list"));
    m_list->setAccessibleName(kTitle);
    // Made before the delegate, which takes the model by reference. `m_chosen` is read through the
    // callback at each query, not copied into the rows.
    m_rows = CategoryPickerRows::makeModel([](qint64 id) { return nodeKey(id); },
                                           [](qint64 id) { return toggleKey(id); },
                                           [this] { return m_chosen; }, m_list);
    m_list->setModel(m_rows);
    m_list->setItemDelegate(CategoryPickerRows::makeDelegate(*m_rows, m_list));
    m_list->setUniformItemSizes(true);
    m_list->setFitsRows(true);
    connect(m_list, &PagedListView::rowChosen, this, [this](const QModelIndex& index) {
        if (index.isValid())
            m_closer.close(CategoryPickResult{m_rows->item(index.row()).category.id});
    });
    connect(m_list, &PagedListView::buttonPressed, this,
            [this](const QModelIndex& index, const QString& button, const QRect&) {
                if (index.isValid() && button == CategoryPickerRows::kToggleButton)
                    toggle(m_rows->item(index.row()).category.id);
            });
    // The same arrow handling as the categories page, ending in the same `toggle` as a press on
    // the row's button.
    openCategoriesByArrows(m_list, *m_rows, [this](qint64 id) { toggle(id); });
    bodyColumn->addWidget(m_list);
    m_empty = new QLabel(body);
    m_empty->setObjectName(kEmptyKey);
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setContentsMargins(16, 24, 16, 24);
    m_empty->setStyleSheet(QStringLiteral("color: %1;").arg(theme.scheme.onSurfaceVariant.name()));
    bodyColumn->addWidget(m_empty);
    bodyColumn->addStretch(1);
    scroll->setWidget(body);
    column->addWidget(scroll, 1);

    // The callback uses `this`, so the subscription is held in a member. It ignores the values
    // passed to it, as `render` reads the tree itself.
    m_categories =
        m_container.listen(productCategoryControllerProvider,
                           [this](const auto&, const std::vector<ProductCategory>&) { render(); });
    // Fills the picker from the categories at hand without waiting for a change. It has to come
    // after the list, the model and the empty label exist, since `render` uses all three.
    render();
}

void CategoryTreePicker::render()
{
    const ProductCategoryTree tree =
        m_container.read(productCategoryControllerProvider.notifier()).tree();
    // The chosen category's ancestors are opened once, on the first tree that has anything in it,
    // so the choice is in view. An empty tree does not use up this step, because the categories
    // may still arrive. Later renders leave the set alone, so an ancestor the user closes stays
    // closed.
    if (!m_firstExpansionDone && !tree.isEmpty()) {
        m_firstExpansionDone = true;
        if (m_chosen)
            for (const qint64 id : tree.ancestorIds(*m_chosen))
                m_expanded.insert(id);
    }
    // A search of nothing but spaces does not count as searching: the fixed rows stay, although
    // the clear button is shown for it.
    const bool searching = !m_search.trimmed().isEmpty();
    m_fixedRows->setVisible(!searching);

    const std::vector<CategoryListRow> rows =
        categoryListRows(tree, tree.totalProductCounts(), m_expanded, m_search, false);
    // The keyboard stays on its category when rows open or close around it.
    const QModelIndex current = m_list->currentIndex();
    // The id is remembered before the rows are replaced, because the row number may mean another
    // category afterwards. With the keyboard on row 3, opening four children above it moves that
    // category to row 7.
    const std::optional<qint64> kept =
        current.isValid() ? std::optional(m_rows->item(current.row()).category.id) : std::nullopt;
    m_rows->setItems(PagedItems<CategoryListRow>(rows));
    // When the category is no longer listed, for instance because its parent was closed or the
    // search leaves it out, nothing matches and no index is set here.
    for (int row = 0; kept && row < m_rows->rowCount(); ++row)
        if (m_rows->item(row).category.id == *kept)
            m_list->setCurrentIndex(m_rows->index(row));
    // The list and the empty text trade places: exactly one of them is set visible.
    m_list->setVisible(!rows.empty());
    m_empty->setVisible(rows.empty());
    m_empty->setText(
        searching ? QStringLiteral("دسته‌بندی‌ای با این نام پیدا نشد.")
                  : QStringLiteral("هنوز دسته‌بندی‌ای ندارید."));
}

// `remove` reports whether the id was in the set: if it was, the category is now closed; if not,
// inserting it opens it. The set holds ids rather than rows, so it stays right when the list is
// refilled.
void CategoryTreePicker::toggle(qint64 id)
{
    if (!m_expanded.remove(id))
        m_expanded.insert(id);
    render();
}

QCoro::Task<> CategoryTreePicker::quickCreate()
{
    try {
        // The wait is guarded by `this`, since the picker's closer is used after it. An empty
        // result leaves the picker open, while a new category is returned as the choice straight
        // away, without a second press.
        const std::optional<ProductCategory> created =
            co_await guarded(this, showDialogOf<ProductCategoryDialog>(
                                       this, m_container, ProductCategoryDialog::Opening{}));
        if (created)
            m_closer.close(CategoryPickResult{created->id});
    } catch (...) {
        // The dialog reports its own failures; the picker stays open.
    }
}

QCoro::Task<std::optional<CategoryPickResult>>
showCategoryTreePicker(QWidget* anchor, ProviderContainer& container, std::optional<qint64> chosen)
{
    // A pointer lets the builder below capture the container by value. The container itself is not
    // copied and must outlive the sheet.
    ProviderContainer* scope = &container;
    SheetOptions options;
    options.maxWidth = CategoryTreePicker::kMaxWidth;
    options.heightFactor = 0.85;
    co_return co_await showSheet<CategoryPickResult>(
        anchor,
        [scope, chosen](ModalCloser<CategoryPickResult> closer) -> QWidget* {
            return new CategoryTreePicker(*scope, chosen, std::move(closer));
        },
        options);
}

} // namespace orvane
