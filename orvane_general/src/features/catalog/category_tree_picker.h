#pragma once

// Chooses a product's category from the tree, searched by name, or no category, or a new
// top-level category made on the spot.

#include "catalog/category_tree.h"
#include "platform/providers/providers.h"
#include "platform/ui/modal.h"

#include "features/catalog/category_picker_rows.h"
#include "widgets/kit/record_key.h"

#include <QCoro/QCoroTask>
#include <QSet>
#include <QWidget>

#include <optional>

class QLabel;
class QLineEdit;
class QToolButton;
class QVBoxLayout;

namespace orvane {

// The user's choice: a category, or none for "بدون دسته".
struct CategoryPickResult
{
    std::optional<qint64> categoryId;

    friend bool operator==(const CategoryPickResult&, const CategoryPickResult&) = default;
};

class CategoryTreePicker : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kMaxWidth = 480;
    static constexpr int kMaxHeight = 600;
    static constexpr int kDialogMinWindowWidth = 600;
    static inline const QString kTitle = QStringLiteral("انتخاب دسته‌بندی");
    static inline const QString kNoCategory = QStringLiteral("بدون دسته");
    static inline const QString kSearchKey = QStringLiteral("category-picker-search");
    static inline const QString kNoneKey = QStringLiteral("category-picker-top-option");
    static inline const QString kCreateKey = QStringLiteral("category-picker-create");
    static inline const QString kCloseKey = QStringLiteral("category-picker-close");
    static inline const QString kEmptyKey = QStringLiteral("category-picker-empty");
    // "category-picker-node-<id>", "category-picker-toggle-<id>".
    static constexpr RecordKey nodeKey{"category-picker-node-%1"};
    static constexpr RecordKey toggleKey{"category-picker-toggle-%1"};

    CategoryTreePicker(ProviderContainer& container, std::optional<qint64> chosen,
                       ModalCloser<CategoryPickResult> closer, QWidget* parent = nullptr);

    const QSet<qint64>& expandedIds() const { return m_expanded; }
    // The categories' rows; a click, Enter or Space picks one, its button or the arrow along the
    // reading direction (against it) opens (closes) its children.
    PagedListView* rows() const { return m_list; }

private:
    void render();
    void toggle(qint64 id);
    QCoro::Task<> quickCreate();

    ProviderContainer& m_container;
    std::optional<qint64> m_chosen;
    ModalCloser<CategoryPickResult> m_closer;
    QSet<qint64> m_expanded;
    bool m_firstExpansionDone = false;
    QString m_search;
    Subscription m_categories;

    QLineEdit* m_searchField = nullptr;
    QToolButton* m_clear = nullptr;
    QWidget* m_fixedRows = nullptr;
    PagedListView* m_list = nullptr;
    CategoryPickerRows::Model* m_rows = nullptr;
    QLabel* m_empty = nullptr;
};

// Opens the picker over the window of `anchor`: a dialog on windows at least 600 wide, else a
// bottom sheet. Its answer, or nothing when it is closed without a choice. Pass the chosen id
// only when it is in the current tree.
QCoro::Task<std::optional<CategoryPickResult>>
showCategoryTreePicker(QWidget* anchor, ProviderContainer& container, std::optional<qint64> chosen);

} // namespace orvane
