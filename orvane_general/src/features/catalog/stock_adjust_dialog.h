#pragma once

// The dialog that sets a product's stock to a new quantity: the new quantity, a unit cost for
// what is added, and the reason. It answers the product as the server holds it afterwards.

#include "catalog/stock_adjust_form.h"
#include "widgets/kit/dialog_parts.h"
#include "widgets/kit/form_controls.h"

class QLineEdit;

namespace orvane {

class StockAdjustDialog : public ResultDialog<Product>
{
    Q_OBJECT

public:
    static constexpr int kWidth = 420;
    static inline const QString kTitle = QStringLiteral("تعدیل موجودی");
    static inline const QString kQuantityKey = QStringLiteral("stock-adjust-quantity-field");
    static inline const QString kCostKey = QStringLiteral("stock-adjust-cost-field");
    static inline const QString kNoteKey = QStringLiteral("stock-adjust-note-field");
    static inline const QString kErrorKey = QStringLiteral("stock-adjust-error");
    static inline const QString kSubmitKey = QStringLiteral("stock-adjust-submit");
    static inline const QString kCancelKey = QStringLiteral("stock-adjust-cancel");
    static constexpr int kNoteMaxLength = 255;

    StockAdjustDialog(ProviderContainer& container, Product product, ModalCloser<Product> closer,
                      QWidget* parent = nullptr);

private:
    void render() override;
    void submit();

    StockAdjustForm m_form;
    CheckedField<QLineEdit> m_quantity;
    QWidget* m_costSection = nullptr;
    QLineEdit* m_cost = nullptr;
    CheckedField<QLineEdit> m_note;
};

} // namespace orvane
