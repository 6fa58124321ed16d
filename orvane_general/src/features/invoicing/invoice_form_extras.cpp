/*
 * Builds the optional parts of an invoice form: fields that wait behind an add button, and
 * switches driven by a rule object. The controller holds the invoice values: input goes to it
 * through setters, and refresh() copies its state back into the widgets, so a part itself keeps
 * little more than its opened flag. The constructor of a field part creates the field, hands the
 * body to the base class and only then calls refresh(), which needs both. Text is written back
 * only when it differs from the field, and in a way that does not count as typing.
 */
#include "features/invoicing/invoice_form_extras.h"

#include "features/invoicing/discount_field.h"
#include "invoicing/invoice_form_controller.h"
#include "widgets/form_parts.h"
#include "widgets/kit/icon_text_button.h"
#include "widgets/kit/plain_label.h"
#include "widgets/material_icons.h"
#include "widgets/switch_row.h"
#include "widgets/theme_application.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QVBoxLayout>

namespace orvane {

namespace {

QVBoxLayout* extraColumn(QWidget* body)
{
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    return column;
}

// A part not yet placed in the page must not show: it would open as a window of its own.
void showPartWhen(QWidget* part, bool shown)
{
    // Hiding is harmless without a parent, so it is done at once. Showing is skipped for a part
    // without a parent, which therefore needs another refresh after it is placed if it was hidden
    // before.
    if (!shown)
        part->hide();
    else if (part->parentWidget())
        part->show();
}

bool isReturnForm(InvoiceType type)
{
    return type == InvoiceType::salesReturn || type == InvoiceType::purchaseReturn;
}

} // namespace

// ---- InvoiceFormExtra ----

InvoiceFormExtra::InvoiceFormExtra(InvoiceFormController& form, const QString& addText,
                                   const QString& addKey, const QString& addIcon, QWidget* parent)
    : QWidget(parent), m_form(form)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_add = iconTextButton(addText, addKey, QStringLiteral("text"), addIcon,
                           currentOrvaneTheme().scheme.primary, this);
    // At the start of the row, as a text button is.
    column->addWidget(m_add, 0, Qt::AlignLeading);
    // A click asks for the focus, so the user can type straight away; open() without an argument
    // leaves the focus where it is.
    connect(m_add, &QPushButton::clicked, this, [this] { open(true); });
}

// Must run once before the first showOpen(), which uses the body without a null check. Adding the
// body to the layout also makes this widget its parent. The focus target may be null; open() then
// moves no focus.
void InvoiceFormExtra::setBody(QWidget* body, QWidget* focusTarget)
{
    m_body = body;
    m_focusTarget = focusTarget;
    layout()->addWidget(body);
}

// The field may be created without a parent, since it is moved under the new body here. The
// returned column belongs to that body, so widgets added later appear below the field and hide
// together with it.
QVBoxLayout* InvoiceFormExtra::setCaptionedBody(const QString& caption, const QString& key,
                                                QWidget* field)
{
    auto* body = new QWidget(this);
    QVBoxLayout* column = extraColumn(body);
    column->addWidget(fieldCaption(caption, body));
    field->setParent(body);
    field->setObjectName(key);
    field->setAccessibleName(caption);
    column->addWidget(field);
    setBody(body, field);
    return column;
}

// The flag is set before refresh(), because refresh() ends up in showOpen(), which reads it. The
// focus moves last, once the body has replaced the button. On a part that is already open the
// refresh is skipped, but the focus can still be moved.
void InvoiceFormExtra::open(bool focus)
{
    if (!m_open) {
        m_open = true;
        refresh();
    }
    if (focus && m_focusTarget)
        m_focusTarget->setFocus(Qt::OtherFocusReason);
}

void InvoiceFormExtra::showOpen(bool hasValue)
{
    // A value shows the body without setting the opened flag. A part shown only for its value
    // therefore returns to the add button when the value is emptied, while one opened through
    // open() stays.
    const bool shown = m_open || hasValue;
    // The button goes before the body shows, so the focus does not fall out of the form.
    m_add->setVisible(!shown);
    m_body->setVisible(shown);
}

// ---- InvoiceDiscountSection ----

InvoiceDiscountSection::InvoiceDiscountSection(InvoiceFormController& form, MoneyFormatter money,
                                               QWidget* parent)
    : InvoiceFieldExtra(form, QStringLiteral("افزودن تخفیف کل فاکتور"), kAddKey,
                        QStringLiteral("local_offer_outlined"), parent),
      m_money(money)
{
    auto* body = new QWidget(this);
    QVBoxLayout* column = extraColumn(body);
    column->addWidget(
        plainLabel(QStringLiteral("تخفیف کل فاکتور"), TextRole::titleSmall, Ink::normal, body));
    column->addWidget(plainLabel(
        QStringLiteral(
            "پس از تخفیف ردیف‌ها، به نسبت مبلغ ردیف‌ها "
            "تقسیم "
            "می‌شود و مالیات روی مبلغ پس از تخفیف محاسبه "
            "می‌شود."),
        TextRole::bodySmall, Ink::muted, body));
    // The keys and the label are set only here; refresh() starts from a copy of the field's
    // config, so they survive later updates.
    DiscountFieldConfig config;
    config.fieldKey = kFieldKey;
    config.typeKey = kTypeKey;
    config.label = QStringLiteral("تخفیف کل فاکتور");
    config.money = m_money;
    m_field = new DiscountField(
        config,
        [this](DiscountType type, std::int64_t amount, double percent) {
            // The setter takes the amount before the type, unlike the callback's own parameters.
            m_form.setInvoiceDiscount(amount, type, percent);
        },
        body);
    column->addWidget(m_field);
    setBody(body, m_field->textField());
    refresh();
}

void InvoiceDiscountSection::setMoney(MoneyFormatter money)
{
    // Stored before the refresh, which passes the formatter on to the field and to the helper
    // text.
    m_money = money;
    refresh();
}

void InvoiceDiscountSection::refresh()
{
    const InvoiceFormState& state = m_form.state();
    showPartWhen(this, !state.lines.empty());
    const InvoiceTotals totals = m_form.totals();
    // Visibility follows the discount that was applied, not the one entered: an entry that yields
    // 0 does not open the part by itself.
    showOpen(totals.appliedInvoiceDiscount > 0);
    // The net of the lines, after their own discounts and before this one.
    const std::int64_t net = totals.subtotal + totals.appliedInvoiceDiscount - totals.discountTotal;
    DiscountFieldConfig config = m_field->config();
    config.type = state.invoiceDiscountType;
    config.amount = state.invoiceDiscountAmount;
    config.percent = state.invoiceDiscountPercent;
    config.money = m_money;
    // The copied config still carries the error of the previous refresh, so it is cleared before
    // the check. Only a fixed amount is compared: with a net of 900, 900 passes and 901 shows the
    // error.
    config.errorText.reset();
    if (state.invoiceDiscountType == DiscountType::amount && state.invoiceDiscountAmount > net)
        config.errorText = QStringLiteral("بیشتر از مبلغ فاکتور");
    config.helperText =
        discountHelper(net, totals.appliedInvoiceDiscount, state.invoiceDiscountType, m_money);
    m_field->setConfig(std::move(config));
}

// ---- InvoiceNoteSection ----

InvoiceNoteSection::InvoiceNoteSection(InvoiceFormController& form, QWidget* parent)
    : InvoiceFieldExtra(form, QStringLiteral("افزودن توضیحات فاکتور"), kAddKey,
                        QStringLiteral("notes"), parent)
{
    m_field = new QPlainTextEdit;
    // Tab moves on to the next field instead of inserting a tab character into the note.
    m_field->setTabChangesFocus(true);
    m_field->setFixedHeight(96);
    setCaptionedBody(
        QStringLiteral("توضیحات فاکتور (روی فاکتور دیده می‌شود)"),
        kFieldKey, m_field);
    connect(m_field, &QPlainTextEdit::textChanged, this, &InvoiceNoteSection::edited);
    refresh();
}

// Runs on every text change that is not blocked, and cuts the whole note, not just the inserted
// text. Pasting 20 characters at position 10 of a 990-character note gives 1010: the last 10 are
// dropped and the caret stays at 30.
void InvoiceNoteSection::edited()
{
    QString text = m_field->toPlainText();
    if (text.size() > kMaxLength) {
        // A paste past the limit keeps its beginning.
        const QSignalBlocker quiet(m_field);
        // Read before setPlainText(), which sends the caret to the start. The cap keeps the
        // position inside the shortened text: a caret at 1020 becomes 1000.
        const int caret = std::min(int(m_field->textCursor().position()), kMaxLength);
        text.truncate(kMaxLength);
        m_field->setPlainText(text);
        QTextCursor cursor = m_field->textCursor();
        cursor.setPosition(caret);
        m_field->setTextCursor(cursor);
    }
    // Typing at the end of a full note is cut back to the same text, so the controller gets no
    // call for it.
    if (text != m_form.state().note)
        m_form.setNote(text);
}

void InvoiceNoteSection::refresh()
{
    const InvoiceFormState& state = m_form.state();
    showPartWhen(this, !state.lines.empty());
    showOpen(!state.note.isEmpty());
    // A note put in from elsewhere (a loaded invoice) shows; typing always matches it.
    if (m_field->toPlainText() != state.note) {
        // The blocker keeps this write from reaching edited() as if the user had typed it. The
        // comparison above matters too: rewriting equal text would throw the caret to the start
        // during typing.
        const QSignalBlocker quiet(m_field);
        m_field->setPlainText(state.note);
    }
}

// ---- VendorNumberSection ----

VendorNumberSection::VendorNumberSection(InvoiceFormController& form, QWidget* parent)
    : InvoiceFieldExtra(form, QStringLiteral("ثبت شماره فاکتور فروشنده"), kAddKey,
                        QStringLiteral("tag"), parent)
{
    m_field = new QLineEdit;
    m_field->setMaxLength(kMaxLength);
    QVBoxLayout* column =
        setCaptionedBody(QStringLiteral("شماره فاکتور فروشنده"), kFieldKey, m_field);
    column->addWidget(
        plainLabel(QStringLiteral("همان شماره‌ای که روی فاکتور کاغذی "
                                  "تأمین‌کننده "
                                  "است."),
                   TextRole::bodySmall, Ink::muted, column->parentWidget()));
    // textEdited fires for user edits only, not for setText(), so refresh() can fill the field
    // without a signal blocker.
    connect(m_field, &QLineEdit::textEdited, this,
            [this](const QString& text) { m_form.setVendorInvoiceNumber(text); });
    refresh();
}

void VendorNumberSection::refresh()
{
    const InvoiceFormState& state = m_form.state();
    // Depends on the invoice type alone, so the part is available before the invoice has a line.
    showPartWhen(this, m_form.invoiceType() == InvoiceType::purchase);
    showOpen(!state.vendorInvoiceNumber.isEmpty());
    if (m_field->text() != state.vendorInvoiceNumber)
        m_field->setText(state.vendorInvoiceNumber);
}

// ---- InvoiceFormSwitch ----

InvoiceFormSwitch::InvoiceFormSwitch(InvoiceFormController& form, InvoiceFormSwitchRule rule,
                                     QWidget* parent)
    : QWidget(parent), m_form(form), m_rule(std::move(rule))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // Reads from m_rule, since the rule parameter has already been moved from.
    m_row = new SwitchRow(m_rule.title, m_rule.subtitle(m_form), this);
    m_row->setObjectName(m_rule.key);
    column->addWidget(m_row);
    // The controller decides: the switch shows what it holds after the change.
    connect(m_row, &SwitchRow::clicked, this, [this](bool on) {
        m_rule.set(m_form, on);
        // Reads the value back even if the controller kept the old one, so the switch returns to
        // the actual state.
        refresh();
    });
    refresh();
}

void InvoiceFormSwitch::refresh()
{
    // The rule is asked only when there is a line; the subtitle and checked state are updated even
    // while the switch is hidden.
    showPartWhen(this, !m_form.state().lines.empty() && m_rule.shown(m_form));
    m_row->setSubtitle(m_rule.subtitle(m_form));
    m_row->setChecked(m_rule.on(m_form));
}

InvoiceFormSwitchRule showTaxSwitch()
{
    return {
        QStringLiteral("invoice-form-show-tax-switch"),
        QStringLiteral("نمایش مالیات به مشتری"),
        [](const InvoiceFormController& form) {
            // Requires a sale, while applyVatSwitch() excludes sales, so at most one of the two
            // switches shows on a form.
            return form.invoiceType() == InvoiceType::sales && form.chargedVatRate() > 0;
        },
        [](const InvoiceFormController&) {
            return QStringLiteral(
                "اگر خاموش باشد، مالیات روی نمایش و چاپ فاکتور جدا نشان "
                "داده نمی‌شود (در مبلغ قابل پرداخت لحاظ شده "
                "است).");
        },
        [](const InvoiceFormController& form) { return form.showTax(); },
        [](InvoiceFormController& form, bool on) { form.setShowTax(on); },
    };
}

InvoiceFormSwitchRule applyVatSwitch()
{
    return {
        QStringLiteral("invoice-form-apply-vat-switch"),
        QStringLiteral("این فاکتور مالیات بر ارزش افزوده دارد"),
        [](const InvoiceFormController& form) {
            return form.invoiceType() != InvoiceType::sales && form.vatEnabled();
        },
        [](const InvoiceFormController& form) {
            // The subtitle is chosen at each refresh: both return types explain that the tax
            // follows the original invoice, and other types get the purchase text.
            return isReturnForm(form.invoiceType())
                       ? QStringLiteral(
                             "مالیات برگشت همان‌طور محاسبه می‌شود که "
                             "روی "
                             "فاکتور "
                             "اصلی بوده است.")
                       : QStringLiteral(
                             "اگر فروشنده مالیات نگرفته، خاموش کنید. مالیات خرید "
                             "به‌عنوان اعتبار مالیاتی ثبت می‌شود.");
        },
        [](const InvoiceFormController& form) { return form.state().applyVat.value_or(true); },
        [](InvoiceFormController& form, bool on) { form.setApplyVat(on); },
    };
}

// ---- InvoiceFormExtrasSection ----

InvoiceFormExtrasSection::InvoiceFormExtrasSection(InvoiceFormController& form,
                                                   MoneyFormatter money, QWidget* parent)
    : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    column->addWidget(divider);
    m_discount = new InvoiceDiscountSection(form, money, this);
    m_note = new InvoiceNoteSection(form, this);
    m_showTax = new InvoiceFormSwitch(form, showTaxSwitch(), this);
    m_applyVat = new InvoiceFormSwitch(form, applyVatSwitch(), this);
    // The order of this list is the order on the card. Both tax switches are always created, and
    // their rules decide which one is visible.
    for (QWidget* part : std::initializer_list<QWidget*>{m_discount, m_note, m_showTax, m_applyVat})
        column->addWidget(part);
}

void InvoiceFormExtrasSection::refresh()
{
    m_discount->refresh();
    m_note->refresh();
    m_showTax->refresh();
    m_applyVat->refresh();
}

void InvoiceFormExtrasSection::setMoney(MoneyFormatter money)
{
    // Only the discount shows money here, and its setMoney() refreshes it, so the other parts need
    // no update.
    m_discount->setMoney(money);
}

} // namespace orvane
