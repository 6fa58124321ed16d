/*
 * Answers the dialog's questions by comparing what is typed with the product copy held since
 * construction. currentStock is the reference for the unchanged check, the increase check and the
 * request's fallback, while prefilledCost feeds both the initial cost text and the recognition of
 * an untouched cost. Nothing here changes state, so the methods can be called on each keystroke;
 * only request expects validate to have passed.
 */
#include "catalog/stock_adjust_form.h"

#include "formatting/latin_digits.h"
#include "formatting/quantity_format.h"

#include <cmath>

namespace orvane {
namespace {

// Quantities carry at most four decimals; anything closer is the same quantity.
bool sameQuantity(double a, double b)
{
    // Half a step of the fourth decimal: 2 and 2.0001 are different quantities, 2 and 2.00004 are
    // the same one.
    return std::fabs(a - b) < 0.00005;
}

QString cleanedCost(const QString& text)
{
    // Brings typed and prefilled costs to one form, so "1,200" and "1200" compare equal.
    return toLatinDigits(text).remove(u',').trimmed();
}

} // namespace

StockAdjustForm::StockAdjustForm(Product product, MoneyFormatter money)
    : m_product(std::move(product)), m_money(money)
{
}

double StockAdjustForm::currentStock() const
{
    return m_product.stockQuantity.value_or(0);
}

bool StockAdjustForm::firstBalance() const
{
    // A missing stock value or average cost counts as zero, so a product with none of the three
    // figures is a first balance.
    return currentStock() == 0 && m_product.stockValue.value_or(0) == 0 &&
           m_product.avgCost.value_or(0) == 0;
}

QString StockAdjustForm::initialQuantityText() const
{
    return formatQuantity(currentStock());
}

std::optional<qint64> StockAdjustForm::prefilledCost() const
{
    // An average cost of 0 does not end the search; it falls through to the purchase price.
    if (m_product.avgCost && *m_product.avgCost >= 1)
        return m_product.avgCost;
    if (m_product.purchasePrice && *m_product.purchasePrice >= 1)
        return m_product.purchasePrice;
    return std::nullopt;
}

QString StockAdjustForm::initialCostText() const
{
    const std::optional<qint64> cost = prefilledCost();
    return cost ? m_money.inputText(*cost) : QString();
}

QString StockAdjustForm::noteLabel() const
{
    return firstBalance() ? QStringLiteral("توضیح (اختیاری)") : QStringLiteral("دلیل تعدیل");
}

bool StockAdjustForm::increasing(const QString& quantityText) const
{
    const std::optional<double> typed = parseQuantity(quantityText);
    // The tolerance keeps this in step with validate: with 10 in stock, 10.00001 is above it yet
    // not an increase.
    return typed && *typed > currentStock() && !sameQuantity(*typed, currentStock());
}

StockAdjustErrors StockAdjustForm::validate(const QString& quantityText,
                                            const QString& noteText) const
{
    StockAdjustErrors errors;
    const std::optional<double> typed = parseQuantity(quantityText);
    if (!typed)
        errors.quantity = kQuantityMissing;
    else if (sameQuantity(*typed, currentStock()))
        errors.quantity = kQuantityUnchanged;
    if (!firstBalance() && noteText.trimmed().isEmpty())
        errors.note = kNoteMissing;
    return errors;
}

std::optional<qint64> StockAdjustForm::unitCost(const QString& quantityText,
                                                const QString& costText) const
{
    if (!increasing(quantityText))
        return std::nullopt;
    const QString cleaned = cleanedCost(costText);
    if (cleaned.isEmpty())
        return std::nullopt;
    // Has to run before parsing, since the shown text may no longer hold the exact rials. Retyping
    // the same figure also counts as untouched.
    if (const std::optional<qint64> prefilled = prefilledCost();
        prefilled && cleaned == cleanedCost(initialCostText()))
        return prefilled;
    return m_money.parseInput(cleaned);
}

StockAdjustRequest StockAdjustForm::request(const QString& quantityText, const QString& costText,
                                            const QString& noteText) const
{
    StockAdjustRequest request;
    // Falls back to the current stock, meaning no change, if the text does not parse; a validated
    // text never gets there.
    request.newQuantity = parseQuantity(quantityText).value_or(currentStock());
    request.unitCost = unitCost(quantityText, costText);
    const QString note = noteText.trimmed();
    if (!note.isEmpty())
        request.note = note;
    return request;
}

} // namespace orvane
