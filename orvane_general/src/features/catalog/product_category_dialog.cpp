/*
 * Builds the modal form that creates or edits one category. The parent to be sent lives in
 * m_parentId, not in the combo box: picking an entry writes it, refreshParents() checks it against
 * the current list, and submit() reads it. submit() sets m_busy and starts save(), which clears
 * the flag on failure; on success the dialog ends through m_closer with the category as its
 * answer.
 */
#include "features/catalog/product_category_dialog.h"

#include "api/connection_status.h"
#include "catalog/catalog_exception.h"
#include "catalog/catalog_providers.h"
#include "catalog/category_controller.h"
#include "catalog/category_page_view.h"
#include "platform/async/guarded.h"
#include "platform/ui/detached.h"
#include "widgets/form_parts.h"
#include "widgets/kit/busy_button.h"
#include "widgets/kit/dialog_parts.h"
#include "widgets/kit/form_controls.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvane {

ProductCategoryDialog::ProductCategoryDialog(ProviderContainer& container, Opening opening,
                                             ModalCloser<ProductCategory> closer, QWidget* parent)
    : ResultDialog(container, std::move(closer), parent), m_editing(std::move(opening.editing))
{
    setObjectName(QStringLiteral("product-category-dialog"));
    // What the choice shows at first is what a submit sends: a parent the rule does not allow is
    // shown and sent as no parent.
    m_parentId =
        initialCategoryParent(m_container.read(productCategoryControllerProvider.notifier()).tree(),
                              m_editing, opening.initialParentId);

    QVBoxLayout* column =
        dialogColumn(this,
                     m_editing ? QStringLiteral("ویرایش دسته‌بندی")
                               : QStringLiteral("دسته‌بندی جدید"),
                     6);
    column->addSpacing(10);

    m_name = addCheckedField(column, QStringLiteral("نام دسته‌بندی"), kNameKey,
                             kNameErrorKey, this);
    m_name.field->setText(m_editing ? m_editing->name : QString());
    // Caps the message at three text lines and two pixels, so a long refusal cannot stretch the
    // dialog without limit. A line spacing of 20 gives 62 pixels.
    m_name.error->setMaximumHeight(m_name.error->fontMetrics().lineSpacing() * 3 + 2);
    column->addSpacing(16);

    const QString parentLabel = QStringLiteral("دسته‌بندی والد");
    column->addWidget(fieldCaption(parentLabel, this));
    m_parent.field = new QComboBox(this);
    m_parent.field->setObjectName(kParentKey);
    m_parent.field->setAccessibleName(parentLabel);
    // Sizes the box by the ten characters set below instead of by its longest path, so a deeply
    // nested category does not widen the dialog.
    m_parent.field->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_parent.field->setMinimumContentsLength(10);
    column->addWidget(m_parent.field);
    m_parent.error = addFieldError(column, kParentErrorKey, this);
    // activated comes from the user's choice and not from setCurrentIndex(), so rebuilding the
    // list does not run this handler. The first entry is added without data, which reads back as
    // an invalid QVariant and becomes no parent.
    connect(m_parent.field, &QComboBox::activated, this, [this](int index) {
        const QVariant id = m_parent.field->itemData(index);
        m_parentId = id.isValid() ? std::optional(id.toLongLong()) : std::nullopt;
    });

    column->addSpacing(12);
    column->addLayout(addActions(
        kCancelKey, m_editing ? QStringLiteral("ذخیره") : QStringLiteral("افزودن"), kSubmitKey,
        [this] { m_closer.dismiss(); }, [this] { submit(); }));
    m_confirm->setMinimumWidth(96);

    connect(m_name.field, &QLineEdit::returnPressed, this, [this] { submit(); });
    connect(m_name.field, &QLineEdit::textEdited, this, [this] { m_name.showError(QString()); });

    // The choices follow a reload of the list.
    m_categories = m_container.listen(
        productCategoryControllerProvider,
        [this](const auto&, const std::vector<ProductCategory>&) { refreshParents(); });
    // The listener answers later changes of the list; this call fills the box for the opening
    // state.
    refreshParents();
    render();
}

// Rebuilds the entries and finds the selection again by id, because a reload may move or remove
// rows. With m_parentId 7 now in the fourth row, current becomes 3; if 7 is gone, current stays 0,
// the entry for no parent.
void ProductCategoryDialog::refreshParents()
{
    const ProductCategoryTree tree =
        m_container.read(productCategoryControllerProvider.notifier()).tree();
    const QSignalBlocker quiet(m_parent.field);
    m_parent.field->clear();
    m_parent.field->addItem(kNoParent);
    int current = 0;
    for (const ProductCategoryNode& node :
         allowedCategoryParents(tree, m_editing ? std::optional(m_editing->id) : std::nullopt)) {
        const QString path = tree.pathLabel(node.category.id);
        // The shown text is cut to 448 - 144 = 304 pixels; the id travels as item data and the
        // full path as the tooltip.
        m_parent.field->addItem(fontMetrics().elidedText(path, Qt::ElideRight, kWidth - 144),
                                node.category.id);
        m_parent.field->setItemData(m_parent.field->count() - 1, path, Qt::ToolTipRole);
        if (m_parentId == node.category.id)
            current = m_parent.field->count() - 1;
    }
    m_parent.field->setCurrentIndex(current);
    // A parent that left the choices is no longer what the dialog would send.
    if (current == 0)
        m_parentId.reset();
}

void ProductCategoryDialog::render()
{
    showBusy();
    m_name.field->setEnabled(!m_busy);
    m_parent.field->setEnabled(!m_busy);
}

void ProductCategoryDialog::submit()
{
    if (m_busy)
        return;
    // An empty result means the name is missing. Returning before m_busy is set keeps the form
    // editable.
    const std::optional<CategorySubmit> sent =
        categorySubmit(m_name.field->text(), m_editing, m_parentId);
    if (!sent) {
        m_name.showError(kCategoryNameMissing);
        return;
    }
    m_busy = true;
    m_name.showError(QString());
    m_parent.showError(QString());
    render();
    runDetached(save(sent->name, sent->parentId, sent->clearParent));
}

QCoro::Task<> ProductCategoryDialog::save(QString name, std::optional<qint64> parentId,
                                          bool clearParent)
{
    try {
        ProductCategoryController& categories =
            m_container.read(productCategoryControllerProvider.notifier());
        if (m_editing) {
            const ProductCategory edited = *m_editing;
            co_await guarded(this,
                             categories.updateCategory(edited.id, name, clearParent, parentId));
            // An edit's answer is put together from the values sent and the old product count,
            // while a new category is answered as createCategory() returned it.
            m_closer.close(ProductCategory{edited.id, name, parentId, edited.productsCount});
        } else {
            ProductCategory created =
                co_await guarded(this, categories.createCategory(name, parentId));
            m_closer.close(std::move(created));
        }
    } catch (const CatalogException& refused) {
        m_busy = false;
        // Each field's message under its field; the rest, or the message alone, under the name.
        QStringList nameLines;
        for (const auto& [field, message] : refused.fieldErrors()) {
            if (field == QLatin1String("parent_id"))
                m_parent.showError(message);
            else
                nameLines << message;
        }
        // If the refusal names just parent_id, nameLines is empty but fieldErrors() is not, so the
        // general message is not repeated under the name.
        if (nameLines.isEmpty() && refused.fieldErrors().empty())
            nameLines << refused.message();
        m_name.showError(nameLines.join(u'\n'));
        render();
    } catch (...) {
        // Nobody awaits this task: any other failure still ends here, as a message.
        m_busy = false;
        m_name.showError(genericFallbackText());
        render();
    }
}

} // namespace orvane
