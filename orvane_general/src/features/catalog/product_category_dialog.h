#pragma once

// Creates or edits one category: its name and, within the three-level rule, its parent. Answers
// the created or saved category.

#include "catalog/models/product_category.h"
#include "widgets/kit/dialog_parts.h"
#include "widgets/kit/form_controls.h"

class QComboBox;
class QLineEdit;

namespace orvane {

class ProductCategoryDialog : public ResultDialog<ProductCategory>
{
    Q_OBJECT

public:
    static constexpr int kWidth = 448;
    static constexpr bool kBarrierDismissible = false;
    static inline const QString kNameKey = QStringLiteral("product-category-name-field");
    static inline const QString kParentKey = QStringLiteral("product-category-parent-field");
    static inline const QString kCancelKey = QStringLiteral("product-category-cancel-button");
    static inline const QString kSubmitKey = QStringLiteral("product-category-submit-button");
    static inline const QString kNameErrorKey = QStringLiteral("product-category-name-error");
    static inline const QString kParentErrorKey = QStringLiteral("product-category-parent-error");
    static inline const QString kNoParent = QStringLiteral("بدون والد");

    // The category edited, none for a new one; the parent a new one starts under.
    struct Opening
    {
        std::optional<ProductCategory> editing;
        std::optional<qint64> initialParentId;
    };

    ProductCategoryDialog(ProviderContainer& container, Opening opening,
                          ModalCloser<ProductCategory> closer, QWidget* parent = nullptr);

    std::optional<qint64> chosenParent() const { return m_parentId; }

private:
    void refreshParents();
    void render() override;
    void submit();
    QCoro::Task<> save(QString name, std::optional<qint64> parentId, bool clearParent);

    std::optional<ProductCategory> m_editing;
    std::optional<qint64> m_parentId;
    Subscription m_categories;

    CheckedField<QLineEdit> m_name;
    CheckedField<QComboBox> m_parent;
};

} // namespace orvane
