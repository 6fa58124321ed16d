#pragma once

// What the stock adjustment dialog starts with, checks and sends, for one product. The dialog
// holds the texts; this answers every question about them.

#include "catalog/models/product.h"
#include "formatting/money_format.h"

#include <QString>

#include <optional>

namespace orvane {

struct StockAdjustErrors
{
    std::optional<QString> quantity;
    std::optional<QString> note;

    bool ok() const { return !quantity && !note; }
};

// What the dialog sends when its checks pass.
struct StockAdjustRequest
{
    double newQuantity = 0;
    std::optional<qint64> unitCost; // rials
    std::optional<QString> note;
};

class StockAdjustForm
{
public:
    static inline const QString kQuantityMissing = QStringLiteral("موجودی جدید را وارد کنید.");
    static inline const QString kQuantityUnchanged =
        QStringLiteral("موجودی جدید با موجودی فعلی برابر است.");
    static inline const QString kNoteMissing = QStringLiteral("دلیل تعدیل الزامی است.");

    StockAdjustForm(Product product, MoneyFormatter money);

    const Product& product() const { return m_product; }
    // The stored quantity, 0 when missing.
    double currentStock() const;
    // Stock, stock value and average cost all zero: the product never held valued stock, so
    // the note is optional.
    bool firstBalance() const;

    QString initialQuantityText() const;
    // The average cost when at least 1 rial, else the purchase price when at least 1 rial, in
    // the display unit; else empty.
    QString initialCostText() const;
    QString noteLabel() const;

    // The typed quantity parses above the current stock (unparsable counts as unchanged).
    bool increasing(const QString& quantityText) const;

    StockAdjustErrors validate(const QString& quantityText, const QString& noteText) const;

    // Only while increasing and with a cost typed. A cost left as it was filled in is sent as
    // the stored rials it came from: the display unit may have rounded them (4 rials read 0
    // toman).
    std::optional<qint64> unitCost(const QString& quantityText, const QString& costText) const;

    // Assumes validate() passed.
    StockAdjustRequest request(const QString& quantityText, const QString& costText,
                               const QString& noteText) const;

private:
    std::optional<qint64> prefilledCost() const;

    Product m_product;
    MoneyFormatter m_money;
};

} // namespace orvane
