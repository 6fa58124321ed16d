#include "features/catalog/category_tree_picker.h"

#include "catalog/catalog_providers.h"
#include "catalog/category_controller.h"
#include "catalog/category_page_view.h"
#include "features/catalog/picker_row.h"
#include "features/catalog/product_categories_parts.h"
#include "features/catalog/product_category_dialog.h"
#include "platform/async/guarded.h"
#include "platform/ui/detached.h"
#include "widgets/layout_clearing.h"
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
    connect(m_clear, &QToolButton::clicked, this, [this] { m_searchField->clear(); });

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

    m_rows = new QVBoxLayout;
    m_rows->setSpacing(0);
    bodyColumn->addLayout(m_rows);
    bodyColumn->addStretch(1);
    scroll->setWidget(body);
    column->addWidget(scroll, 1);

    m_categories =
        m_container.listen(productCategoryControllerProvider,
                           [this](const auto&, const std::vector<ProductCategory>&) { render(); });
    render();
}

void CategoryTreePicker::render()
{
    const ProductCategoryTree tree =
        m_container.read(productCategoryControllerProvider.notifier()).tree();
    if (!m_firstExpansionDone && !tree.isEmpty()) {
        m_firstExpansionDone = true;
        if (m_chosen)
            for (const qint64 id : tree.ancestorIds(*m_chosen))
                m_expanded.insert(id);
    }
    const bool searching = !m_search.trimmed().isEmpty();
    m_fixedRows->setVisible(!searching);

    clearLayout(m_rows);
    const std::vector<CategoryListRow> rows =
        categoryListRows(tree, tree.totalProductCounts(), m_expanded, m_search, false);
    const OrvaneColorScheme& s = currentOrvaneTheme().scheme;
    for (const CategoryListRow& row : rows) {
        const qint64 id = row.category.id;
        QWidget* leading = nullptr;
        if (row.canExpand) {
            QToolButton* toggle = categoryExpandToggle(row.expanded, toggleKey(id), nullptr);
            connect(toggle, &QToolButton::clicked, this, [this, id] {
                if (!m_expanded.remove(id))
                    m_expanded.insert(id);
                render();
            });
            leading = toggle;
        }
        auto* node = new PickerRow(
            row.category.name, m_chosen == id, row.depth, leading,
            [this, id] { m_closer.close(CategoryPickResult{id}); }, row.productsTotal);
        node->setObjectName(nodeKey(id));
        m_rows->addWidget(node);
    }
    if (rows.empty()) {
        auto* empty = new QLabel(
            searching
                ? QStringLiteral("دسته‌بندی‌ای با این نام پیدا نشد.")
                : QStringLiteral("هنوز دسته‌بندی‌ای ندارید."));
        empty->setObjectName(kEmptyKey);
        empty->setAlignment(Qt::AlignCenter);
        empty->setContentsMargins(16, 24, 16, 24);
        empty->setStyleSheet(QStringLiteral("color: %1;").arg(s.onSurfaceVariant.name()));
        m_rows->addWidget(empty);
    }
}

QCoro::Task<> CategoryTreePicker::quickCreate()
{
    try {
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
