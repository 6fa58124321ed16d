/*
 * Builds and runs the form that sets a product's stock to a new quantity. The constructor lays out
 * the fields from what m_form offers, and each edit of the quantity calls render(), which asks
 * m_form whether the cost section belongs on screen. submit() validates the texts, marks the
 * errors and stops if there are some; otherwise it has m_form build a request, sends it through
 * the product list controller and closes the dialog with the updated product. The dialog does no
 * number parsing of its own: it hands m_form the raw field text.
 */
#include "features/catalog/stock_adjust_dialog.h"

#include "api/connection_status.h"
#include "catalog/catalog_exception.h"
#include "catalog/catalog_providers.h"
#include "catalog/product_list_controller.h"
#include "catalog/stock_text.h"
#include "features/catalog/product_fields.h"
#include "formatting/formatting_providers.h"
#include "formatting/percent_input_formatter.h"
#include "formatting/thousands_separator_input_formatter.h"
#include "platform/async/guarded.h"
#include "platform/ui/detached.h"
#include "widgets/form_parts.h"
#include "widgets/kit/busy_button.h"
#include "widgets/kit/dialog_parts.h"
#include "widgets/text_input_filter.h"
#include "widgets/theme_application.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvane {
// The product is moved into m_form, so the body must read it through m_form.product() and not from
// the parameter.
StockAdjustDialog::StockAdjustDialog(ProviderContainer& container, Product product,
                                     ModalCloser<Product> closer, QWidget* parent)
    : ResultDialog(container, std::move(closer), parent),
      m_form(std::move(product), container.read(moneyFormatterProvider))
{
    const OrvaneTheme& theme = currentOrvaneTheme();
    const Product& p = m_form.product();
    QVBoxLayout* column = dialogColumn(this, kTitle, 8);
    auto* current = new QLabel(QStringLiteral("«") + p.name + QStringLiteral("» · موجودی فعلی: ") +
                                   stockText(p.unit, m_form.currentStock()),
                               this);
    current->setWordWrap(true);
    current->setProperty("orvaneTone", QStringLiteral("variant"));
    column->addWidget(current);
    column->addSpacing(8);

    const QString quantityLabel = QStringLiteral("موجودی جدید");
    column->addWidget(fieldCaption(quantityLabel, this));
    m_quantity.field = productNumberField(kQuantityKey, this);
    m_quantity.field->setAccessibleName(quantityLabel);
    // Set before textChanged is connected, so the starting text triggers no render(); the call at
    // the end of the constructor covers it.
    m_quantity.field->setText(m_form.initialQuantityText());
    installInputFilters(m_quantity.field, {quantityInputFormatter});
    column->addWidget(fieldWithSuffix(m_quantity.field, p.unit, this));
    m_quantity.error = errorLine(this, Qt::AlignLeading);
    column->addWidget(m_quantity.error);

    // Caption, field and explanation share one parent so that render() can show or hide them in a
    // single call.
    m_costSection = new QWidget(this);
    auto* cost = new QVBoxLayout(m_costSection);
    cost->setContentsMargins(0, 4, 0, 0);
    cost->setSpacing(6);
    const QString costLabel =
        QStringLiteral("بهای هر واحد کالای اضافه‌شده (اختیاری)");
    cost->addWidget(fieldCaption(costLabel, m_costSection));
    m_cost = productNumberField(kCostKey, m_costSection);
    m_cost->setAccessibleName(costLabel);
    m_cost->setText(m_form.initialCostText());
    installInputFilters(m_cost, {thousandsSeparatorInputFormatter});
    cost->addWidget(fieldWithSuffix(
        m_cost, currencyUnitLabel(container.read(moneyFormatterProvider).unit()), m_costSection));
    auto* explanation = new QLabel(
        QStringLiteral(
            "خالی بماند، میانگین فعلی یا قیمت خرید به‌کار می‌رود."),
        m_costSection);
    explanation->setWordWrap(true);
    explanation->setProperty("orvaneTone", QStringLiteral("variant"));
    explanation->setFont(theme.font(TextRole::bodySmall));
    // Room for two lines plus 2 pixels: a line spacing of 16 gives 16 * 2 + 2 = 34. The font has
    // to be set first, because the metrics are read from it.
    explanation->setMaximumHeight(QFontMetrics(explanation->font()).lineSpacing() * 2 + 2);
    cost->addWidget(explanation);
    column->addWidget(m_costSection);

    column->addSpacing(4);
    column->addWidget(fieldCaption(m_form.noteLabel(), this));
    m_note.field = new QLineEdit(this);
    m_note.field->setObjectName(kNoteKey);
    m_note.field->setAccessibleName(m_form.noteLabel());
    m_note.field->setMaxLength(kNoteMaxLength);
    column->addWidget(m_note.field);
    m_note.error = errorLine(this, Qt::AlignLeading);
    column->addWidget(m_note.error);

    addErrorLine(column, kErrorKey);

    column->addSpacing(8);
    column->addLayout(addActions(
        kCancelKey, QStringLiteral("ثبت تعدیل"), kSubmitKey, [this] { m_closer.dismiss(); },
        [this] { submit(); }));

    // Enter does not pass through the submit button, so the m_busy test in submit() is what stops
    // a second request from here.
    for (QLineEdit* field : {m_quantity.field, m_cost, m_note.field})
        connect(field, &QLineEdit::returnPressed, this, [this] { submit(); });
    // The cost field comes and goes as the typed quantity rises above the stock or falls back.
    connect(m_quantity.field, &QLineEdit::textChanged, this, [this] { render(); });
    // All three fields must exist by now, since render() reads or changes each of them.
    render();
}

// Works everything out again from the quantity text and m_busy, so it may run at any time after
// construction. Hiding the cost section does not clear it: a cost typed earlier is back when the
// quantity rises again.
void StockAdjustDialog::render()
{
    m_costSection->setVisible(m_form.increasing(m_quantity.field->text()));
    showBusy();
    // Read-only, not disabled: the texts can still be selected and the focus stays put while a
    // request runs.
    for (QLineEdit* field : {m_quantity.field, m_cost, m_note.field})
        field->setReadOnly(m_busy);
}

void StockAdjustDialog::submit()
{
    if (m_busy)
        return;
    // The cost is not among the validated texts; it goes to m_form.request() as typed, together
    // with the quantity, even while its section is hidden.
    const StockAdjustErrors errors =
        m_form.validate(m_quantity.field->text(), m_note.field->text());
    // Both lines are written before the return, with an empty text where there is no error, so a
    // message from an earlier attempt does not outlast its cause.
    m_quantity.showMarkedError(errors.quantity.value_or(QString()));
    m_note.showMarkedError(errors.note.value_or(QString()));
    if (!errors.ok())
        return;
    const StockAdjustRequest request =
        m_form.request(m_quantity.field->text(), m_cost->text(), m_note.field->text());
    // The request is captured by value because it is a local of submit() and the sending may go on
    // after this method has returned.
    send<CatalogException>(
        [this, request] {
            return m_container.read(productListControllerProvider.notifier())
                .adjustStock(m_form.product().id, request.newQuantity, request.unitCost,
                             request.note);
        },
        [this](Product updated) { m_closer.close(std::move(updated)); });
}

} // namespace orvane
