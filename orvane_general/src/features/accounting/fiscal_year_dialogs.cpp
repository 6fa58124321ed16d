/*
 * Builds the two modal forms that change a fiscal year, plus the error panel they share. Both
 * forms follow one cycle: a click checks the form's own condition, then sendRequest marks it busy,
 * redraws and starts the controller call. run awaits that call through refusalOf, which turns
 * exceptions into a value, and either closes the form with true or stores the refusal and redraws.
 * m_busy and m_refusal are thus the shared state, and each form's render derives its widgets from
 * them. Since render touches those widgets, each constructor calls it last.
 */
#include "features/accounting/fiscal_year_dialogs.h"

#include "accounting/accounting_providers.h"
#include "accounting/fiscal_year_controller.h"
#include "accounting/fiscal_year_range.h"
#include "api/connection_status.h"
#include "formatting/jalali_format.h"
#include "foundation/foundation_providers.h"
#include "platform/async/guarded.h"
#include "platform/time/clock.h"
#include "platform/ui/detached.h"
#include "widgets/form_parts.h"
#include "widgets/kit/bare_layout.h"
#include "widgets/kit/busy_button.h"
#include "widgets/kit/dialog_parts.h"
#include "widgets/kit/event_hook.h"
#include "widgets/material_icons.h"
#include "widgets/orvane_date_picker.h"
#include "widgets/theme_application.h"

#include <QAccessible>
#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <utility>

namespace orvane {
namespace {

QLabel* paragraph(const QString& text, TextRole role, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setFont(currentOrvaneTheme().font(role));
    return label;
}

// An outlined field: the day at its start, a calendar icon at its end; a click opens the picker.
QPushButton* dateField(const QString& key, QWidget* parent)
{
    // The button carries no text of its own; the day is drawn by a child label whose name is the
    // key plus "-value". For "fiscal-year-edit-start" that is "fiscal-year-edit-start-value", and
    // showDate finds the label by this name, so both places must change together.
    auto* field = new QPushButton(parent);
    field->setObjectName(key);
    field->setProperty("orvaneVariant", QStringLiteral("outlined"));
    field->setMinimumHeight(48);
    field->setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(field);
    row->setContentsMargins(16, 0, 12, 0);
    auto* value = new QLabel(field);
    value->setObjectName(key + QStringLiteral("-value"));
    // The label and the icon cover parts of the button, so they let mouse events through;
    // otherwise a click landing on them would not reach the button itself.
    value->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(value);
    row->addStretch(1);
    auto* icon = materialIconLabel(QStringLiteral("calendar_today"),
                                   currentOrvaneTheme().scheme.onSurfaceVariant, 20, field);
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(icon);
    return field;
}

void showDate(QPushButton* field, QDate date)
{
    const QString text = formatJalaliLong(date);
    if (auto* value = field->findChild<QLabel*>(field->objectName() + QStringLiteral("-value")))
        value->setText(text);
    // The day sits in a child label rather than in the button's text, so it is also set as the
    // button's description. The accessible name stays free for the caption, such as the start or
    // end date.
    field->setAccessibleDescription(text);
}

QWidget* captioned(const QString& caption, QWidget* field, QWidget* under = nullptr)
{
    // Created without a parent because the caller adds it straight to a layout, which adopts it.
    // Adding the field here moves it from its first parent into this box.
    auto* box = new QWidget;
    auto* column = bareColumn(box, 4);
    column->addWidget(fieldCaption(caption, box));
    column->addWidget(field);
    if (under)
        column->addWidget(under);
    return box;
}

// Anything else that goes wrong ends in the generic message in the same panel: neither the sheet
// nor the dialog stays busy for good.
FiscalYearException unexpectedFailure()
{
    return FiscalYearException(genericFallbackText());
}

// Why `request` was refused, or nothing when it went through.
QCoro::Task<std::optional<FiscalYearException>> refusalOf(QCoro::Task<> request)
{
    // An exception becomes a return value here, so run has a single path for every outcome of the
    // awaited request. The specific handler must stand first: it keeps the server's reasons, while
    // the catch-all replaces whatever it catches with the generic text.
    try {
        co_await std::move(request);
    } catch (const FiscalYearException& error) {
        co_return error;
    } catch (...) {
        co_return unexpectedFailure();
    }
    co_return std::nullopt;
}

void replaceErrorPanel(QVBoxLayout* slot, const std::optional<FiscalYearException>& error,
                       const QString& title, const QString& key)
{
    // takeAt gives up ownership of the layout item but leaves its widget a child of the form. The
    // item is therefore deleted here, and the widget is hidden at once because deleteLater only
    // removes it when control returns to the event loop; until then the old panel would stay
    // visible beside the new one.
    while (QLayoutItem* item = slot->takeAt(0)) {
        if (QWidget* old = item->widget()) {
            old->hide();
            old->deleteLater();
        }
        delete item;
    }
    // With no error the slot simply stays empty, which is how a retry or a newly picked date
    // removes the panel.
    if (!error)
        return;
    // The panel starts without a parent; addWidget gives it the widget that owns the slot. That
    // needs the slot to be part of the form's layout already, so the constructors add it before
    // their first render.
    auto* panel = new FiscalYearErrorPanel(title, *error);
    panel->setObjectName(key);
    slot->addWidget(panel);
}

} // namespace

FiscalYearErrorPanel::FiscalYearErrorPanel(const QString& title, const FiscalYearException& error,
                                           QWidget* parent)
    : QFrame(parent)
{
    announceWhenShown(this);
    const OrvaneTheme& theme = currentOrvaneTheme();
    const QColor ink = theme.scheme.onErrorContainer;
    setAttribute(Qt::WA_StyledBackground, true);
    // Qt style sheets write the namespace separator :: as --, so the selector must follow the
    // namespace and class name if either changes. The second rule colours the labels and keeps
    // their background clear, so the container colour shows through.
    setStyleSheet(QStringLiteral("orvane--FiscalYearErrorPanel { background: %1; border-radius: "
                                 "12px; } QLabel { color: %2; background: transparent; }")
                      .arg(theme.scheme.errorContainer.name(), ink.name()));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(4);
    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    header->addWidget(materialIconLabel(QStringLiteral("error_outline"), ink, 20, this));
    auto* heading = paragraph(title, TextRole::titleSmall, this);
    header->addWidget(heading, 1);
    column->addLayout(header);
    // Collects the title and the plain lines without bullets. Title T with errors A and B gives an
    // accessible name of T, A and B on three lines, so the panel can be read out as one piece.
    QStringList spoken{title};
    for (const QString& line : linesOf(error)) {
        // Indented from the start edge; the layout mirrors it in a right-to-left window.
        auto* row = new QHBoxLayout;
        row->setSpacing(0);
        // 28 is the icon's 20 plus the header's spacing of 8, which lines the bullets up with the
        // heading text. Changing either of those means changing this too.
        row->addSpacing(28);
        row->addWidget(paragraph(QStringLiteral("• ") + line, TextRole::bodyMedium, this), 1);
        column->addLayout(row);
        spoken << line;
    }
    setAccessibleName(spoken.join(u'\n'));
}

QStringList FiscalYearErrorPanel::linesOf(const FiscalYearException& error)
{
    // The message is used only when there are no field errors. Two field errors give two lines and
    // the message is left out; none gives exactly one line, so the panel has a line in either
    // case.
    return error.errors().isEmpty() ? QStringList{error.message()} : error.errors();
}

FiscalYearRequest::FiscalYearRequest(ProviderContainer& container, FiscalYear year,
                                     ModalCloser<bool> closer, QWidget* parent)
    : ResultDialog(container, std::move(closer), parent), m_year(std::move(year))
{
}

void FiscalYearRequest::sendRequest(std::function<QCoro::Task<>()> request)
{
    // A second click while a request is running is dropped here, whatever state the button is in.
    if (m_busy)
        return;
    m_busy = true;
    // The old refusal goes before the redraw, so the panel from the last attempt is not on screen
    // while the new one runs.
    m_refusal.reset();
    render();
    runDetached(run(std::move(request)));
}

// The request is taken by value so that the function and its captures live in the coroutine frame
// until the await is over; the caller's copy is gone by then.
QCoro::Task<> FiscalYearRequest::run(std::function<QCoro::Task<>()> request)
{
    std::optional<FiscalYearException> refused = co_await guarded(this, refusalOf(request()));
    if (!refused) {
        // m_busy stays true on this path, so no further request can be sent from a form that is
        // closing. Only a refusal makes the form usable again.
        m_closer.close(true);
        co_return;
    }
    m_busy = false;
    m_refusal = std::move(refused);
    render();
}

void FiscalYearRequest::showRefusal(const QString& title, const QString& key)
{
    replaceErrorPanel(m_errorSlot, m_refusal, title, key);
}

FiscalYearEditSheet::FiscalYearEditSheet(ProviderContainer& container, FiscalYear year,
                                         ModalCloser<bool> closer, QWidget* parent)
    : FiscalYearRequest(container, std::move(year), std::move(closer), parent),
      m_start(m_year.startDate.date()), m_end(m_year.endDate.date())
{
    setObjectName(kSheetKey);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 16, 24, 24);
    column->setSpacing(16);
    column->addWidget(paragraph(QStringLiteral("ویرایش بازه سال مالی ") + m_year.label,
                                TextRole::titleLarge, this));
    auto* hint = paragraph(
        QStringLiteral(
            "تا وقتی هیچ سندی در این سال ثبت نشده باشد می‌توانید بازه آن را تغییر دهید."),
        TextRole::bodyMedium, this);
    hint->setProperty("orvaneTone", QStringLiteral("variant"));
    column->addWidget(hint);

    m_startField = dateField(kStartKey, this);
    m_startField->setAccessibleName(QStringLiteral("تاریخ شروع"));
    connect(m_startField, &QPushButton::clicked, this, [this] { runDetached(pickStart()); });
    column->addWidget(captioned(QStringLiteral("تاریخ شروع"), m_startField));
    m_endField.field = dateField(kEndKey, this);
    m_endField.field->setAccessibleName(QStringLiteral("تاریخ پایان"));
    m_endField.error = errorLine(this, Qt::AlignLeading);
    connect(m_endField.field, &QPushButton::clicked, this, [this] { runDetached(pickEnd()); });
    column->addWidget(captioned(QStringLiteral("تاریخ پایان"), m_endField.field, m_endField.error));

    // Holds the error panel or nothing. It is kept as a layout of its own so that the panel can be
    // swapped without disturbing the fields above or the button below.
    m_errorSlot = bareColumn(nullptr);
    column->addLayout(m_errorSlot);

    m_confirm = new BusyButton(QStringLiteral("ذخیره"), kSaveKey, this, 20);
    m_confirm->setMinimumHeight(48);
    m_confirm->setDefault(true);
    connect(m_confirm, &QPushButton::clicked, this, [this] {
        // The range is checked again at the click, so a request does not depend on the button's
        // state alone. The days are read when the request is called, and render disables both
        // fields while it runs.
        if (rangeValid())
            sendRequest([this] {
                return m_container.read(fiscalYearControllerProvider.notifier())
                    .updateBoundaries(m_year.id, m_start, m_end);
            });
    });
    column->addWidget(m_confirm);
    render();
}

void FiscalYearEditSheet::startPicked(QDate start)
{
    m_start = start;
    // A new start replaces the end as well, even one the user picked earlier. Someone who wants a
    // different end has to pick it after the start; endPicked leaves the start alone.
    m_end = defaultEndFor(start);
    // The refusal was about the previous range, so it is dropped as soon as either day changes.
    m_refusal.reset();
    render();
}

void FiscalYearEditSheet::endPicked(QDate end)
{
    m_end = end;
    m_refusal.reset();
    render();
}

QCoro::Task<> FiscalYearEditSheet::pickStart()
{
    // The selectable days are worked out from today's date by the clock provider, not from the
    // year being edited. Reading the clock through the container lets it be substituted.
    const FiscalYearPickerRange range =
        fiscalYearPickerRange(m_container.read(clockProvider)->now().date());
    const std::optional<QDate> picked =
        co_await guarded(this, showOrvaneDatePicker(this, range.first, m_start, range.last));
    // Leaving the picker without a day changes nothing: both days and a refusal still on show
    // remain as they were.
    if (picked)
        startPicked(*picked);
}

QCoro::Task<> FiscalYearEditSheet::pickEnd()
{
    const FiscalYearPickerRange range =
        fiscalYearPickerRange(m_container.read(clockProvider)->now().date());
    const std::optional<QDate> picked =
        co_await guarded(this, showOrvaneDatePicker(this, range.first, m_end, range.last));
    if (picked)
        endPicked(*picked);
}

void FiscalYearEditSheet::render()
{
    showDate(m_startField, m_start);
    showDate(m_endField.field, m_end);
    m_startField->setEnabled(!m_busy);
    m_endField.field->setEnabled(!m_busy);
    // The end must be strictly later than the start. With a start of 21 March, an end of 21 March
    // shows the error text and 22 March clears it, since an empty string stands for no error.
    m_endField.showError(rangeValid() ? QString() : kEndBeforeStartText);
    showRefusal(QStringLiteral("بازه سال مالی تغییر نکرد:"), kErrorKey);
    showBusy(rangeValid());
}

FiscalYearCloseDialog::FiscalYearCloseDialog(ProviderContainer& container, FiscalYear year,
                                             ModalCloser<bool> closer, QWidget* parent)
    : FiscalYearRequest(container, std::move(year), std::move(closer), parent)
{
    setObjectName(kDialogKey);
    const OrvaneTheme& theme = currentOrvaneTheme();
    auto* outer = bareColumn(this);
    // Everything but the action buttons goes into this body, which the scroll area takes over
    // further down. In a low window the text scrolls while the buttons stay in place.
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(24, 24, 24, 8);
    column->setSpacing(12);

    column->addWidget(
        materialIconLabel(QStringLiteral("warning_amber"), theme.scheme.error, 32, body), 0,
        Qt::AlignHCenter);
    auto* title =
        paragraph(QStringLiteral("بستن سال مالی ") + m_year.label, TextRole::titleLarge, body);
    title->setAlignment(Qt::AlignHCenter);
    column->addWidget(title);
    column->addWidget(paragraph(QStringLiteral("پیش از ادامه، پیامدهای این کار را بدانید:"),
                                TextRole::bodyMedium, body));
    struct Consequence
    {
        QString icon;
        QString text;
        bool emphasized;
    };
    // Shown in this order. The emphasized entry is drawn in the error colour and a heavier weight,
    // the others in the muted colour.
    const Consequence consequences[] = {
        {QStringLiteral("receipt_long"),
         QStringLiteral(
             "سند اختتامیه ثبت می‌شود و مانده حساب‌های درآمد و هزینه به حساب سود و "
             "زیان انباشته منتقل می‌شود."),
         false},
        {QStringLiteral("lock"),
         QStringLiteral(
             "اسناد این سال قفل می‌شوند و دیگر نمی‌توان سندی در آن ثبت یا ویرایش کرد."),
         false},
        {QStringLiteral("event_repeat"),
         QStringLiteral(
             "مانده حساب‌های ترازنامه‌ای به سال بعد منتقل و سال مالی بعد خودکار باز "
             "می‌شود."),
         false},
        {QStringLiteral("block"), QStringLiteral("این کار از داخل برنامه قابل بازگشت نیست."), true},
    };
    for (const Consequence& consequence : consequences) {
        const QColor tone =
            consequence.emphasized ? theme.scheme.error : theme.scheme.onSurfaceVariant;
        auto* row = new QHBoxLayout;
        row->setSpacing(12);
        row->addWidget(materialIconLabel(consequence.icon, tone, 20, body), 0, Qt::AlignTop);
        auto* text = paragraph(consequence.text, TextRole::bodyMedium, body);
        if (consequence.emphasized) {
            QFont font = text->font();
            font.setWeight(QFont::DemiBold);
            text->setFont(font);
            text->setStyleSheet(QStringLiteral("color: %1;").arg(theme.scheme.error.name()));
        }
        row->addWidget(text, 1);
        column->addLayout(row);
    }

    // The box before its text, which wraps in a narrow dialog; a click on the text ticks it too.
    const QString acknowledgement =
        QStringLiteral("متوجه هستم و می‌خواهم سال مالی ") + m_year.label +
        QStringLiteral(" را ببندم.");
    auto* acknowledgeRow = new QHBoxLayout;
    acknowledgeRow->setSpacing(8);
    m_acknowledge = new QCheckBox(body);
    m_acknowledge->setObjectName(kAcknowledgeKey);
    // The box has no text of its own, so it needs the sentence as its accessible name; the visible
    // sentence is a separate label.
    m_acknowledge->setAccessibleName(acknowledgement);
    // Ticking changes whether the year may be closed, and render passes that on to showBusy.
    connect(m_acknowledge, &QCheckBox::toggled, this, [this] { render(); });
    acknowledgeRow->addWidget(m_acknowledge, 0, Qt::AlignTop);
    m_acknowledgeText = paragraph(acknowledgement, TextRole::bodyMedium, body);
    m_acknowledgeText->setObjectName(kAcknowledgeTextKey);
    // A plain label has no click signal, so its mouse events are watched in eventFilter instead.
    m_acknowledgeText->installEventFilter(this);
    acknowledgeRow->addWidget(m_acknowledgeText, 1);
    column->addLayout(acknowledgeRow);

    m_errorSlot = bareColumn(nullptr);
    column->addLayout(m_errorSlot);

    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(body);
    scroll->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    outer->addWidget(scroll, 1);

    QHBoxLayout* actions = addActions(
        kCancelKey, QStringLiteral("بستن سال مالی"), kConfirmKey, [this] { m_closer.close(false); },
        [this] {
            // The tick is checked again at the click, as the edit sheet does with its range, so
            // closing does not rest on the button's state alone.
            if (m_acknowledge->isChecked())
                sendRequest([this] {
                    return m_container.read(fiscalYearControllerProvider.notifier())
                        .close(m_year.id);
                });
        });
    actions->setContentsMargins(24, 8, 24, 20);
    m_confirm->setMinimumWidth(140);
    paintAsDangerButton(m_confirm);
    outer->addLayout(actions);
    render();
}

bool FiscalYearCloseDialog::eventFilter(QObject* watched, QEvent* event)
{
    // The label is not disabled during a request, unlike the box, so the box's own state decides
    // whether a click counts. toggle emits toggled, which leads to render just as a click on the
    // box does. The event is passed on to the base class rather than swallowed.
    if (watched == m_acknowledgeText && event->type() == QEvent::MouseButtonRelease &&
        m_acknowledge->isEnabled())
        m_acknowledge->toggle();
    return QWidget::eventFilter(watched, event);
}

void FiscalYearCloseDialog::render()
{
    m_acknowledge->setEnabled(!m_busy);
    showRefusal(QStringLiteral("این سال مالی هنوز قابل بستن نیست:"), kErrorKey);
    showBusy(m_acknowledge->isChecked());
}

QCoro::Task<std::optional<bool>>
showFiscalYearEditSheet(QWidget* anchor, ProviderContainer& container, FiscalYear year)
{
    // The factory keeps a pointer to the container, which must therefore outlive the sheet. The
    // year is moved into the factory and copied from there into the sheet, because a capture is
    // const in a lambda that is not mutable.
    ProviderContainer* scope = &container;
    SheetOptions options;
    options.maxWidth = FiscalYearEditSheet::kWidth;
    co_return co_await showSheet<bool>(
        anchor,
        [scope, year = std::move(year)](ModalCloser<bool> closer) -> QWidget* {
            return new FiscalYearEditSheet(*scope, year, std::move(closer));
        },
        options);
}

} // namespace orvane
