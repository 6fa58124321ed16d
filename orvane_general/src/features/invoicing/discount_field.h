#pragma once

// The input of a discount given either as an amount of money or as a percent, with a two-segment
// switch beside it. The field does not own the value: it reports every change and its owner
// stores it and gives it back with setConfig.

#include "formatting/money_format.h"
#include "invoicing/models/invoice_enums.h"

#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace orvane {

struct DiscountFieldConfig
{
    QString fieldKey;
    QString typeKey;
    QString label;
    DiscountType type = DiscountType::amount;
    // Rials; counts when the type is amount.
    std::int64_t amount = 0;
    // Counts when the type is percent.
    double percent = 0;
    MoneyFormatter money = kTomanFormatter;
    std::optional<QString> errorText = std::nullopt;
    // Shown only while there is no error.
    std::optional<QString> helperText = std::nullopt;
};

// The helper under a discount field: "= " and the amount with its unit for a percent discount,
// "≈ " and the share of the base in percent for an amount discount; none for a discount of 0 or
// (for an amount) a base of 0 or less.
std::optional<QString> discountHelper(std::int64_t base, std::int64_t discount, DiscountType type,
                                      const MoneyFormatter& money);

class DiscountField : public QWidget
{
    Q_OBJECT

public:
    // (type, amount, percent): typing reports the typed value with the other one as given;
    // switching reports the new type with both values as given. The owner must not destroy the
    // field from inside this call (deleteLater it).
    using Change = std::function<void(DiscountType, std::int64_t, double)>;

    DiscountField(DiscountFieldConfig config, Change onChanged, QWidget* parent = nullptr);

    // The owner's current values. The text is rewritten when the type changed or when it does
    // not read as the new value; otherwise it stays as typed, caret and all.
    void setConfig(DiscountFieldConfig config);
    const DiscountFieldConfig& config() const { return m_config; }

    QLineEdit* textField() const { return m_field; }
    // Hides the caption where a header above shows it.
    void setCaptionVisible(bool visible);
    // typeKey + "-amount" and typeKey + "-percent".
    QPushButton* segment(DiscountType type) const;

    // What stands for the values: empty for 0, the percent with at most two decimals, the amount
    // as the formatter's input text.
    static QString textFor(DiscountType type, std::int64_t amount, double percent,
                           const MoneyFormatter& money);
    // Rials of the typed amount; 0 when it holds no number.
    static std::int64_t parseAmount(const QString& text, const MoneyFormatter& money);
    // Digits of any script, blanks trimmed, read as a decimal; 0 when it is not a number.
    static double parsePercent(const QString& text);

protected:
    void changeEvent(QEvent* event) override;

private:
    void typed();
    void switched(DiscountType type);
    void render();
    // The segments' colours and rounded ends, from the theme and the direction.
    void restyle();

    DiscountFieldConfig m_config;
    Change m_onChanged;
    QLabel* m_caption = nullptr;
    QLineEdit* m_field = nullptr;
    QLabel* m_suffix = nullptr;
    QWidget* m_toggle = nullptr;
    QPushButton* m_amountSegment = nullptr;
    QPushButton* m_percentSegment = nullptr;
    QLabel* m_error = nullptr;
    QLabel* m_helper = nullptr;
    // The text as it stood before the edit being handled.
    QString m_textBeforeEdit;
    bool m_editing = false;
};

} // namespace orvane
