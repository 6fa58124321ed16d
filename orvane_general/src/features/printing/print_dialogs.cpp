#include "features/printing/print_dialogs.h"

#include "invoicing/invoice_share_controller.h"
#include "platform/ui/modal.h"
#include "printing/thermal_printer_client.h"
#include "widgets/form_parts.h"
#include "widgets/theme_application.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <functional>

namespace orvane {

namespace {

QLabel* paragraph(const QString& text, TextRole role, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    label->setFont(currentOrvaneTheme().font(role));
    return label;
}

QVBoxLayout* dialogColumn(QWidget* content, const QString& title)
{
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(24, 24, 24, 20);
    column->setSpacing(0);
    column->addWidget(paragraph(title, TextRole::titleLarge, content));
    column->addSpacing(16);
    return column;
}

// A text button that closes with nothing and the filled one that confirms, at the trailing end.
QPushButton* addButtons(QVBoxLayout* column, QWidget* content, const QString& confirmText,
                        const QString& confirmKey, const std::function<void()>& onCancel)
{
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    row->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("انصراف"), content);
    cancel->setProperty("orvaneVariant", QStringLiteral("text"));
    QObject::connect(cancel, &QPushButton::clicked, content, onCancel);
    row->addWidget(cancel);
    auto* confirm = new QPushButton(confirmText, content);
    confirm->setObjectName(confirmKey);
    confirm->setDefault(true);
    row->addWidget(confirm);
    column->addSpacing(24);
    column->addLayout(row);
    return confirm;
}

struct AddressForm
{
    QString key;
    QString title;
    QString explanation; // none when empty
    QString fieldKey;
    QString label;
    QString hint;
    QString invalidText;
    QString confirmText;
    QString confirmKey;
    Qt::InputMethodHints keyboard;
    std::function<bool(const QString& trimmed)> valid;
};

// One left-to-right field checked only on submit; closes with the trimmed text.
QWidget* addressDialog(const AddressForm& form, const QString& initial, ModalCloser<QString> closer)
{
    auto* content = new QWidget;
    content->setObjectName(form.key);
    QVBoxLayout* column = dialogColumn(content, form.title);
    if (!form.explanation.isEmpty()) {
        column->addWidget(paragraph(form.explanation, TextRole::bodyMedium, content));
        column->addSpacing(16);
    }
    column->addWidget(fieldCaption(form.label, content));
    column->addSpacing(4);
    QLineEdit* field = leftToRightField(form.fieldKey, content);
    field->setText(initial);
    field->setPlaceholderText(form.hint);
    field->setAccessibleName(form.label);
    field->setInputMethodHints(form.keyboard);
    column->addWidget(field);
    QLabel* error = errorLine(content, Qt::AlignLeading | Qt::AlignVCenter);
    column->addWidget(error);
    const auto submit = [field, error, closer, valid = form.valid, invalidText = form.invalidText] {
        const QString trimmed = field->text().trimmed();
        if (!valid(trimmed)) {
            setErrorText(error, invalidText);
            return;
        }
        setErrorText(error, QString());
        closer.close(trimmed);
    };
    QPushButton* confirm = addButtons(column, content, form.confirmText, form.confirmKey,
                                      [closer] { closer.dismiss(); });
    QObject::connect(confirm, &QPushButton::clicked, content, submit);
    QObject::connect(field, &QLineEdit::returnPressed, content, submit);
    return content;
}

} // namespace

QCoro::Task<std::optional<QString>> askPrinterAddress(QWidget* anchor, QString initial)
{
    const AddressForm form{
        printer_address_dialog::kKey,
        QStringLiteral("پرینتر فیش‌زن شبکه"),
        QStringLiteral(
            "آدرس IP پرینتر حرارتی ۸۰ میلی‌متری (پورت ۹۱۰۰) را وارد کنید. آدرس روی "
            "همین دستگاه ذخیره می‌شود."),
        printer_address_dialog::kFieldKey,
        QStringLiteral("آدرس پرینتر"),
        QStringLiteral("192.168.1.50"),
        printer_address_dialog::kInvalidText,
        QStringLiteral("چاپ"),
        printer_address_dialog::kSendKey,
        Qt::ImhUrlCharactersOnly | Qt::ImhNoAutoUppercase,
        [](const QString& text) { return ThermalPrinterClient::parseAddress(text).has_value(); }};
    DialogOptions options;
    options.maxWidth = 440;
    co_return co_await showDialog<QString>(
        anchor,
        [form, initial = std::move(initial)](ModalCloser<QString> closer) {
            return addressDialog(form, initial, std::move(closer));
        },
        options);
}

QCoro::Task<std::optional<QString>> askEmailAddress(QWidget* anchor)
{
    const AddressForm form{email_dialog::kKey,
                           QStringLiteral("ارسال فاکتور با ایمیل"),
                           QString(),
                           email_dialog::kFieldKey,
                           QStringLiteral("ایمیل مشتری"),
                           QStringLiteral("customer@example.com"),
                           email_dialog::kInvalidText,
                           QStringLiteral("ارسال"),
                           email_dialog::kSendKey,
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
    DialogOptions options;
    options.maxWidth = 440;
    const std::optional<bool> answer = co_await showDialog<bool>(
        anchor,
        [](ModalCloser<bool> closer) -> QWidget* {
            auto* content = new QWidget;
            content->setObjectName(revoke_share_dialog::kKey);
            QVBoxLayout* column = dialogColumn(content, QStringLiteral("لغو لینک"));
            column->addWidget(paragraph(
                QStringLiteral(
                    "بعد از لغو، لینک دیگر باز نمی‌شود و فایل PDF آن حذف می‌شود. "
                    "ادامه می‌دهید؟"),
                TextRole::bodyMedium, content));
            QPushButton* confirm =
                addButtons(column, content, QStringLiteral("لغو لینک"),
                           revoke_share_dialog::kConfirmKey, [closer] { closer.close(false); });
            QObject::connect(confirm, &QPushButton::clicked, content,
                             [closer] { closer.close(true); });
            return content;
        },
        options);
    co_return answer == true;
}

} // namespace orvane
