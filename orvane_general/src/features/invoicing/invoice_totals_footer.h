#pragma once

// The band fixed under the invoice form: items, line and invoice discounts, tax and the amount
// to pay (or to return), and on purchases the side-cost preview with the landed cost of one unit
// of each goods line. It only reads the form controller; the page calls refresh() whenever the
// form changed.

#include "formatting/money_format.h"

#include <QFrame>
#include <QString>

#include <vector>

class QLabel;
class QVBoxLayout;

namespace orvane {

class InvoiceFormController;

class InvoiceTotalsFooter : public QFrame
{
    Q_OBJECT

public:
    static inline const QString kKey = QStringLiteral("invoice-form-totals-footer");
    // The form's card is no wider.
    static constexpr int kMaxContentWidth = 900;
    // From the expanded width up, where the form's lines are a grid.
    static constexpr int kExpandedMaxContentWidth = 1200;
    static inline const QString kCostPreviewKey = QStringLiteral("invoice-form-cost-preview");
    // The amounts of the rows, for tests and screen readers: kKey + "-" + the row's name
    // ("subtotal", "line-discounts", "invoice-discount", "tax", "total").
    static QString rowKey(const char* row);
    // kCostPreviewKey + "-" + the line's index.
    static QString costPreviewLineKey(int lineIndex);

    InvoiceFormController& form() const { return m_form; }

    InvoiceTotalsFooter(InvoiceFormController& form, MoneyFormatter money,
                        QWidget* parent = nullptr);

    void setMoney(MoneyFormatter money);
    // Shows the controller's current figures.
    Q_INVOKABLE void refresh();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Row
    {
        QWidget* box = nullptr;
        QLabel* label = nullptr;
        QLabel* amount = nullptr;
    };
    Row addRow(const char* name, bool bold);
    void showRow(Row& row, bool shown, const QString& label, const QString& amount);
    void refreshCostPreview();

    InvoiceFormController& m_form;
    MoneyFormatter m_money;
    QWidget* m_content = nullptr;
    QVBoxLayout* m_column = nullptr;
    Row m_subtotal;
    Row m_lineDiscounts;
    Row m_invoiceDiscount;
    Row m_tax;
    Row m_total;
    QFrame* m_costPreview = nullptr;
    QLabel* m_costHeading = nullptr;
    QVBoxLayout* m_costLines = nullptr;
    // The texts the preview shows now, so a keystroke that leaves them rebuilds nothing.
    std::vector<QString> m_costTexts;
};

} // namespace orvane
