/*
 * Normalises typed digits, builds the small widgets of the cheque pages, reads a cheque and opens
 * the due date picker. The follow functions hook a line edit's signals, so a field has to exist
 * before its rule is attached. Reading reports through a callback at its start and end, and the
 * caller's redraw takes the state from the ChequeRead.
 */
#include "features/treasury/cheque_fields.h"

#include "invoicing/settlement_terms.h"
#include "platform/async/guarded.h"
#include "treasury/cheque_reader.h"
#include "treasury/treasury_exception.h"
#include "widgets/form_parts.h"
#include "widgets/kit/bare_layout.h"
#include "widgets/kit/detail_page.h"
#include "widgets/material_icons.h"
#include "widgets/orvane_date_picker.h"
#include "widgets/theme_application.h"

#include <QCalendar>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvane {

namespace {

// Shows `text` in the field, the caret as far from the end as it was.
void showChequeMapped(QLineEdit* field, const QString& text)
{
    // Skipping equal text leaves the caret and undo history alone, since setText resets both.
    if (field->text() == text)
        return;
    // Measured from the end because the mapping may drop characters before the caret. With "12x3"
    // and the caret after the x, fromEnd is 4 - 3 = 1; the mapped "123" then puts the caret at 3 -
    // 1 = 2, still before the 3.
    const int fromEnd = int(field->text().size()) - field->cursorPosition();
    field->setText(text);
    field->setCursorPosition(std::max(0, int(text.size()) - fromEnd));
}

} // namespace

QLineEdit* chequeDigitsField(const QString& key, QWidget* parent)
{
    QLineEdit* field = leftToRightField(key, parent);
    field->setInputMethodHints(Qt::ImhDigitsOnly);
    return field;
}

void followChequeNumberRule(QLineEdit* field)
{
    // textEdited fires for user edits but not for setText, so writing the mapped text back does
    // not call this handler again.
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
    // textChanged also fires for setText, so the counter follows a prefilled or remapped value as
    // well as typing.
    QObject::connect(field, &QLineEdit::textChanged, counter, count);
    count();
    return counter;
}

QWidget* captionedField(const QString& caption, QWidget* field, QLabel* below, QWidget* parent,
                        QLabel* counter)
{
    if (!counter)
        return captionedField(caption, field, std::vector<QWidget*>{below}, parent);
    // The counter stands at the end of the error line's row.
    auto* line = new QWidget(parent);
    auto* row = bareRow(line);
    row->addWidget(below, 1);
    row->addWidget(counter, 0, Qt::AlignTrailing);
    return captionedField(caption, field, std::vector<QWidget*>{line}, parent);
}

QPushButton* chequeDueButton(const QString& key, std::function<void()> pick, QWidget* parent)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(key);
    button->setAccessibleName(QStringLiteral("تاریخ سررسید"));
    button->setProperty("orvaneVariant", QStringLiteral("outlined"));
    button->setIcon(materialIcon(QStringLiteral("calendar_today"),
                                 currentOrvaneTheme().scheme.onSurfaceVariant, 18));
    QObject::connect(button, &QPushButton::clicked, button, std::move(pick));
    return button;
}

QCoro::Task<> ChequeRead::read(QObject* page, ProviderContainer& container, qint64 id,
                               std::function<void()> changed)
{
    loading = true;
    // The old message goes before the first changed() call, so the redraw at the start shows
    // loading without a stale error.
    error.reset();
    changed();
    try {
        cheque = co_await guarded(page, readCheque(container, id));
    } catch (...) {
        error = failureMessage<TreasuryException>(std::current_exception(),
                                                  QStringLiteral("پاسخ سرور خوانده نشد."));
    }
    loading = false;
    changed();
}

QCoro::Task<std::optional<QDate>> pickChequeDueDate(QWidget* anchor, Clock& clock, QDate initial)
{
    const QCalendar jalali(QCalendar::System::Jalali);
    const QDate today = clock.now().date();
    const int year = jalali.partsFromDate(today).year;
    // With today in 1404 the range runs from 1 Farvardin 1402 to 1 Farvardin 1409.
    const QDate first(year - 2, 1, 1, jalali);
    const QDate last(year + 5, 1, 1, jalali);
    // An invalid `initial` means no date has been chosen yet, and the picker then opens on today.
    return showOrvaneDatePicker(anchor, first, initial.isValid() ? initial : today, last);
}

} // namespace orvane
