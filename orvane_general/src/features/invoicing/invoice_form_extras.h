#pragma once

// The parts of the invoice form around its lines: the discount of the whole invoice, the
// invoice note, the supplier's invoice number, and the show-tax and apply-VAT switches. Each
// reads the form controller and writes through its setters; the page places them and calls
// refresh() whenever the form changed, and each hides itself where its page or its rule has no
// place for it.

#include "formatting/money_format.h"

#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace orvane {

class DiscountField;
class InvoiceFormController;
class SwitchRow;

// "Add …" until opened (by its button, or by the page for a loaded invoice that has a value);
// nothing closes it again, so a part opened and left empty stays open.
class InvoiceFormExtra : public QWidget
{
    Q_OBJECT

public:
    bool isOpen() const { return m_open; }
    // Opens the part; its field takes the focus only when `focus` is set.
    void open(bool focus = false);
    Q_INVOKABLE virtual void refresh() = 0;

protected:
    InvoiceFormExtra(InvoiceFormController& form, const QString& addText, const QString& addKey,
                     const QString& addIcon, QWidget* parent);

    // The part's content, shown instead of the add button, and its field that takes the focus
    // when the part is opened by its button.
    void setBody(QWidget* body, QWidget* focusTarget);
    // The body of one field keyed `key` under its caption, which it is read by; the column to add
    // more to.
    QVBoxLayout* setCaptionedBody(const QString& caption, const QString& key, QWidget* field);
    // Shows the body when opened or when `hasValue`, else the add button.
    void showOpen(bool hasValue);

    InvoiceFormController& m_form;

private:
    bool m_open = false;
    QPushButton* m_add = nullptr;
    QWidget* m_body = nullptr;
    QWidget* m_focusTarget = nullptr;
};

// A part whose body is one field.
template<typename Field> class InvoiceFieldExtra : public InvoiceFormExtra
{
public:
    Field* field() const { return m_field; }

protected:
    using InvoiceFormExtra::InvoiceFormExtra;

    Field* m_field = nullptr;
};

// The invoice discount: shown on any form with at least one line.
class InvoiceDiscountSection : public InvoiceFieldExtra<DiscountField>
{
    Q_OBJECT

public:
    static inline const QString kAddKey = QStringLiteral("invoice-form-invoice-discount-add");
    static inline const QString kFieldKey = QStringLiteral("invoice-form-invoice-discount-field");
    static inline const QString kTypeKey = QStringLiteral("invoice-form-invoice-discount-type");

    InvoiceDiscountSection(InvoiceFormController& form, MoneyFormatter money,
                           QWidget* parent = nullptr);

    void setMoney(MoneyFormatter money);
    void refresh() override;

private:
    MoneyFormatter m_money;
};

// The invoice note: shown on any form with at least one line.
class InvoiceNoteSection : public InvoiceFieldExtra<QPlainTextEdit>
{
    Q_OBJECT

public:
    static inline const QString kAddKey = QStringLiteral("invoice-form-note-add");
    static inline const QString kFieldKey = QStringLiteral("invoice-form-note-field");
    static constexpr int kMaxLength = 1000;

    explicit InvoiceNoteSection(InvoiceFormController& form, QWidget* parent = nullptr);

    void refresh() override;

private:
    void edited();
};

// The supplier's own invoice number: purchase forms only.
class VendorNumberSection : public InvoiceFieldExtra<QLineEdit>
{
    Q_OBJECT

public:
    static inline const QString kAddKey = QStringLiteral("invoice-form-vendor-number-add");
    static inline const QString kFieldKey = QStringLiteral("invoice-form-vendor-number-field");
    static constexpr int kMaxLength = 100;

    explicit VendorNumberSection(InvoiceFormController& form, QWidget* parent = nullptr);

    void refresh() override;
};

// What a switch of the form's card says, when it shows, whether it is on, and what a click sets.
struct InvoiceFormSwitchRule
{
    QString key;
    QString title;
    std::function<bool(const InvoiceFormController&)> shown;
    std::function<QString(const InvoiceFormController&)> subtitle;
    std::function<bool(const InvoiceFormController&)> on;
    std::function<void(InvoiceFormController&, bool)> set;
};

// A switch of the form's card: a click goes to the controller, which decides, and the switch
// then shows what the controller holds.
class InvoiceFormSwitch : public QWidget
{
    Q_OBJECT

public:
    InvoiceFormSwitch(InvoiceFormController& form, InvoiceFormSwitchRule rule,
                      QWidget* parent = nullptr);

    Q_INVOKABLE void refresh();
    SwitchRow* row() const { return m_row; }

private:
    InvoiceFormController& m_form;
    InvoiceFormSwitchRule m_rule;
    SwitchRow* m_row = nullptr;
};

// Whether the printed sale shows its tax: a sale with at least one line while VAT is charged.
InvoiceFormSwitchRule showTaxSwitch();
// Whether a purchase or a return carries VAT: any form but a sale, with at least one line,
// while the business charges VAT.
InvoiceFormSwitchRule applyVatSwitch();

// What follows the lines on the form's card, once there is a line: a divider, the invoice
// discount and note, and the tax switch of the page's type.
class InvoiceFormExtrasSection : public QWidget
{
    Q_OBJECT

public:
    InvoiceFormExtrasSection(InvoiceFormController& form, MoneyFormatter money,
                             QWidget* parent = nullptr);

    Q_INVOKABLE void refresh();
    // The business's unit changed: the invoice discount is shown and read in the new one.
    void setMoney(MoneyFormatter money);
    InvoiceDiscountSection* discount() const { return m_discount; }
    InvoiceNoteSection* note() const { return m_note; }

private:
    InvoiceDiscountSection* m_discount = nullptr;
    InvoiceNoteSection* m_note = nullptr;
    InvoiceFormSwitch* m_showTax = nullptr;
    InvoiceFormSwitch* m_applyVat = nullptr;
};

} // namespace orvane
