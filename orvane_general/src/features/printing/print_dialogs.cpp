/*
 * Asks the user for one address or for a yes to a destructive step, each as a task the caller
 * awaits. The printer and email questions fill an AddressForm and pass showDialog a builder, which
 * makes the content through addressDialog. A single ModalCloser carries the outcome: submitting
 * closes it with the trimmed text, cancelling dismisses it. The revoke question has no field and
 * goes through confirmDestructive instead.
 */
#include "features/printing/print_dialogs.h"

#include "invoicing/invoice_share_controller.h"
#include "platform/ui/modal.h"
#include "printing/thermal_printer_client.h"
#include "widgets/form_parts.h"
#include "widgets/kit/busy_button.h"
#include "widgets/kit/dialog_parts.h"
#include "widgets/kit/plain_label.h"
#include "widgets/theme_application.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <functional>

namespace orvane {

namespace {

// «انصراف», which closes with nothing, and the filled button that confirms, Enter's, at the
// trailing end.
QPushButton* addButtons(QVBoxLayout* column, QWidget* content, const QString& confirmText,
                        const QString& confirmKey, std::function<void()> onCancel,
                        std::function<void()> onConfirm)
{
    const DialogActions actions = dialogActions(content, QString(), confirmText, confirmKey,
                                                std::move(onCancel), std::move(onConfirm));
    actions.confirm->setDefault(true);
    column->addSpacing(24);
    column->addLayout(actions.row);
    return actions.confirm;
}

// What differs between the two address dialogs. Both callers fill it by position, so a member
// added or moved here must be matched in their initialisers.
struct AddressForm
{
    // Besides the object names this carries invalidText, the message shown when `valid` refuses
    // the input.
    AddressDialogKeys keys;
    QString title;
    QString explanation; // none when empty
    QString label;
    QString hint;
    QString confirmText;
    // Only a hint to the input method; pasted text can still hold other characters, so `valid`
    // decides.
    Qt::InputMethodHints keyboard;
    // Must be set: submit calls it unconditionally, and an empty std::function throws when called.
    std::function<bool(const QString& trimmed)> valid;
};

// One left-to-right field checked only on submit; closes with the trimmed text.
QWidget* addressDialog(const AddressForm& form, const QString& initial, ModalCloser<QString> closer)
{
    auto* content = new QWidget;
    content->setObjectName(form.keys.dialog);
    QVBoxLayout* column = dialogColumn(content, form.title, 0);
    column->addSpacing(16);
    // The email form has no explanation; skipping the label together with its spacing avoids a
    // double gap above the caption.
    if (!form.explanation.isEmpty()) {
        column->addWidget(plainLabel(form.explanation, TextRole::bodyMedium, Ink::normal, content));
        column->addSpacing(16);
    }
    column->addWidget(fieldCaption(form.label, content));
    column->addSpacing(4);
    QLineEdit* field = leftToRightField(form.keys.field, content);
    field->setText(initial);
    field->setPlaceholderText(form.hint);
    field->setAccessibleName(form.label);
    field->setInputMethodHints(form.keyboard);
    column->addWidget(field);
    QLabel* error = errorLine(content, Qt::AlignLeading | Qt::AlignVCenter);
    column->addWidget(error);
    // Runs long after this function has returned, so it copies what it needs from `form`, which is
    // only a reference. The button and the field's Enter share it, so both check alike.
    const auto submit = [field, error, closer, valid = form.valid,
                         invalidText = form.keys.invalidText] {
        const QString trimmed = field->text().trimmed();
        if (!valid(trimmed)) {
            setErrorText(error, invalidText);
            return;
        }
        setErrorText(error, QString());
        closer.close(trimmed);
    };
    addButtons(
        column, content, form.confirmText, form.keys.send, [closer] { closer.dismiss(); }, submit);
    // With `content` as context, the connection ends when the content is destroyed.
    QObject::connect(field, &QLineEdit::returnPressed, content, submit);
    return content;
}

} // namespace

// `initial` is taken by value so that the coroutine keeps its own copy while suspended. The result
// is the text as typed, trimmed; parseAddress serves only as the check, so its parsed value is
// dropped.
QCoro::Task<std::optional<QString>> askPrinterAddress(QWidget* anchor, QString initial)
{
    const AddressForm form{
        kPrinterAddressDialog,
        QStringLiteral("پرینتر فیش‌زن شبکه"),
        QStringLiteral(
            "آدرس IP پرینتر حرارتی ۸۰ میلی‌متری (پورت ۹۱۰۰) را وارد کنید. آدرس روی "
            "همین دستگاه ذخیره می‌شود."),
        QStringLiteral("آدرس پرینتر"),
        QStringLiteral("192.168.1.50"),
        QStringLiteral("چاپ"),
        Qt::ImhUrlCharactersOnly | Qt::ImhNoAutoUppercase,
        [](const QString& text) { return ThermalPrinterClient::parseAddress(text).has_value(); }};
    DialogOptions options;
    options.maxWidth = 440;
    // The builder holds its own copies of the form and the initial text.
    co_return co_await showDialog<QString>(
        anchor,
        [form, initial = std::move(initial)](ModalCloser<QString> closer) {
            return addressDialog(form, initial, std::move(closer));
        },
        options);
}

// The field starts blank, unlike the printer's, which starts with the caller's text.
QCoro::Task<std::optional<QString>> askEmailAddress(QWidget* anchor)
{
    const AddressForm form{kEmailDialog,
                           QStringLiteral("ارسال فاکتور با ایمیل"),
                           QString(),
                           QStringLiteral("ایمیل مشتری"),
                           QStringLiteral("customer@example.com"),
                           QStringLiteral("ارسال"),
                           Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase,
                           &isEmailAddress};
    DialogOptions options;
    options.maxWidth = 440;
    co_return co_await showDialog<QString>(
        anchor,
        [form](ModalCloser<QString> closer) {
            return addressDialog(form, QString(), std::move(closer));
        },
        options);
}

QCoro::Task<bool> confirmRevokeShare(QWidget* anchor)
{
    // A plain return: this function is no coroutine and hands on the task that confirmDestructive
    // makes.
    return confirmDestructive(
        anchor,
        {.key = revoke_share_dialog::kKey,
         .title = QStringLiteral("لغو لینک"),
         .message = QStringLiteral(
             "بعد از لغو، لینک دیگر باز نمی‌شود و فایل PDF آن حذف می‌شود. "
             "ادامه می‌دهید؟"),
         .yesText = QStringLiteral("لغو لینک"),
         .yesKey = revoke_share_dialog::kConfirmKey});
}

} // namespace orvane
