#include "features/treasury/cheque_fields.h"

#include "invoicing/settlement_terms.h"
#include "widgets/form_parts.h"
#include "widgets/orvane_date_picker.h"

#include <QCalendar>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace orvane {

namespace {

// Shows `text` in the field, the caret as far from the end as it was.
void showChequeMapped(QLineEdit* field, const QString& text)
{
    if (field->text() == text)
        return;
    const int fromEnd = int(field->text().size()) - field->cursorPosition();
    field->setText(text);
    field->setCursorPosition(std::max(0, int(text.size()) - fromEnd));
}

} // namespace

QLineEdit* chequeDigitsField(const QString& key, QWidget* parent)
{
    auto* field = new QLineEdit(parent);
    field->setObjectName(key);
    field->setLayoutDirection(Qt::LeftToRight);
    field->setAlignment(Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignVCenter);
    field->setInputMethodHints(Qt::ImhDigitsOnly);
    return field;
}

void followChequeNumberRule(QLineEdit* field)
{
    QObject::connect(field, &QLineEdit::textEdited, field, [field](const QString& text) {
        showChequeMapped(field, typedChequeNumber(text));
    });
}

QLabel* followSayadRule(QLineEdit* field, QWidget* parent)
{
    auto* counter = new QLabel(parent);
    counter->setProperty("orvaneTone", QStringLiteral("variant"));
    const auto count = [field, counter] {
        counter->setText(QStringLiteral("%1/%2").arg(field->text().size()).arg(kSayadIdLength));
    };
    QObject::connect(field, &QLineEdit::textEdited, field,
                     [field](const QString& text) { showChequeMapped(field, typedSayadId(text)); });
    QObject::connect(field, &QLineEdit::textChanged, counter, count);
    count();
    return counter;
}

QWidget* captionedField(const QString& caption, QWidget* field, QLabel* below, QWidget* parent,
                        QLabel* counter)
{
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(fieldCaption(caption, box));
    field->setParent(box);
    column->addWidget(field);
    auto* line = new QHBoxLayout;
    line->setContentsMargins(0, 0, 0, 0);
    if (below) {
        below->setParent(box);
        line->addWidget(below, 1);
    }
    if (counter) {
        counter->setParent(box);
        line->addWidget(counter, 0, Qt::AlignTrailing);
    }
    column->addLayout(line);
    return box;
}

QCoro::Task<std::optional<QDate>> pickChequeDueDate(QWidget* anchor, Clock& clock, QDate initial)
{
    const QCalendar jalali(QCalendar::System::Jalali);
    const QDate today = clock.now().date();
    const int year = jalali.partsFromDate(today).year;
    const QDate first(year - 2, 1, 1, jalali);
    const QDate last(year + 5, 1, 1, jalali);
    return showOrvaneDatePicker(anchor, first, initial.isValid() ? initial : today, last);
}

} // namespace orvane
