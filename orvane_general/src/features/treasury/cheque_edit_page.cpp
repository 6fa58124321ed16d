/*
 * Edits the number, bank, Sayad id and due date of a cheque that is still in hand, and shows the
 * amount, party and direction as locked. The cheque comes with the route or is fetched by id;
 * render() then swaps the body between spinner, error and form. RecordForm keeps the dirty and
 * saving flags, and edits to the fields mark it dirty. submit() validates, sends the details and
 * leaves with true, on which the detail page reloads.
 */
#include "features/treasury/cheque_edit_page.h"

#include "features/treasury/cheque_fields.h"
#include "formatting/formatting_providers.h"
#include "formatting/money_format.h"
#include "foundation/foundation_providers.h"
#include "invoicing/settlement_terms.h"
#include "platform/async/guarded.h"
#include "platform/router/router.h"
#include "platform/time/clock.h"
#include "platform/ui/detached.h"
#include "platform/ui/snack_bar_host.h"
#include "treasury/cheque_display.h"
#include "treasury/cheque_form_controller.h"
#include "treasury/cheque_reader.h"
#include "treasury/treasury_exception.h"
#include "treasury/treasury_providers.h"
#include "widgets/error_state_view.h"
#include "widgets/form_parts.h"
#include "widgets/kit/bare_layout.h"
#include "widgets/kit/record_form.h"
#include "widgets/material_icons.h"
#include "widgets/orvane_sub_page_app_bar.h"
#include "widgets/progress_spinner.h"
#include "widgets/responsive_layout.h"
#include "widgets/router_entry.h"
#include "widgets/soft_card.h"
#include "widgets/theme_application.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace orvane {

// A cheque handed over by the caller opens the form at once. Without one, loading is set before
// render(), so the page starts on the spinner and not on the "not found" error, and the fetch is
// queued until construction is over.
ChequeEditPage::ChequeEditPage(ProviderContainer& container, qint64 id,
                               std::optional<Cheque> cheque, QWidget* parent)
    : QWidget(parent), m_container(container), m_id(id), m_read{.cheque = std::move(cheque)}
{
    m_column = bareColumn(this, 0);
    m_bar = new OrvaneSubPageAppBar(kTitle, m_container.read(routerProvider).get(), this);
    m_column->addWidget(m_bar);
    // Must exist before render(), because buildForm() resets its flags and takes the save button
    // from it.
    m_record = new RecordForm(this, [this] { runDetached(submit()); });
    m_record->guardLeaving(this);
    if (!m_read.cheque) {
        m_read.loading = true;
        QTimer::singleShot(0, this, [this] { runDetached(load()); });
    }
    render();
}

bool ChequeEditPage::isChanged() const
{
    return m_record->isDirty();
}

bool ChequeEditPage::isSaving() const
{
    return m_record->isSaving();
}

QCoro::Task<> ChequeEditPage::load()
{
    return m_read.read(this, m_container, m_id, [this] { render(); });
}

// Builds the new body first and only then removes the old one. The title falls back to the plain
// one and gets the number only when the form is shown.
void ChequeEditPage::render()
{
    QWidget* next = nullptr;
    m_bar->setTitle(kTitle);
    const auto retry = [this] { runDetached(load()); };
    if (m_read.loading) {
        next = new QWidget;
        auto* column = new QVBoxLayout(next);
        column->addWidget(new ProgressSpinner(36, next), 0, Qt::AlignCenter);
    } else if (m_read.error) {
        next = new ErrorStateView(*m_read.error, retry);
    } else if (!m_read.cheque) {
        next = new ErrorStateView(QStringLiteral("چک یافت نشد."), retry);
    } else if (m_read.cheque->status != ChequeStatus::inHand) {
        // The status is checked here too, since the page can be given or can load a cheque that
        // has already moved on. Retry fetches it again, in case the status has changed.
        next = new ErrorStateView(kNotInHand, retry);
    } else {
        m_bar->setTitle(kTitle + u' ' + m_read.cheque->chequeNumber);
        next = buildForm(*m_read.cheque);
    }
    if (m_body) {
        m_column->removeWidget(m_body);
        m_body->hide();
        // Deleted later and not at once, because render() can be running from a click on the retry
        // button inside this very body.
        m_body->deleteLater();
    }
    m_body = next;
    m_column->addWidget(m_body, 1);
}

QWidget* ChequeEditPage::buildForm(const Cheque& cheque)
{
    const OrvaneTheme& theme = currentOrvaneTheme();
    const MoneyFormatter money = m_container.read(moneyFormatterProvider);
    // The date lives in a member because the button shows only formatted text. The flags are reset
    // so that a form built after a reload starts unchanged and without errors.
    m_dueDate = cheque.dueDate;
    m_record->setDirty(false);
    m_touched = false;

    auto* form = new QWidget;
    auto* column = bareColumn(form, 12);

    m_number = chequeDigitsField(kNumberKey, form);
    m_number->setText(cheque.chequeNumber);
    followChequeNumberRule(m_number);
    m_bank = new QLineEdit(cheque.bankName, form);
    m_bank->setObjectName(kBankKey);
    m_numberError = errorLine(form, Qt::AlignLeading);
    m_bankError = errorLine(form, Qt::AlignLeading);
    auto* row = new ResponsiveFieldRow({}, 500, form);
    row->addWidget(captionedField(QStringLiteral("شماره چک"), m_number, m_numberError, row));
    row->addWidget(captionedField(QStringLiteral("نام بانک"), m_bank, m_bankError, row));
    column->addWidget(row);

    m_sayad = chequeDigitsField(kSayadKey, form);
    m_sayad->setText(cheque.sayadId.value_or(QString()));
    m_sayadError = errorLine(form, Qt::AlignLeading);
    m_sayadCounter = followSayadRule(m_sayad, form);
    column->addWidget(captionedField(QStringLiteral("شناسه صیاد (اختیاری)"), m_sayad, m_sayadError,
                                     form, m_sayadCounter));

    m_due = chequeDueButton(
        kDueKey, [this] { runDetached(pickDueDate()); }, form);
    // Filled by refreshDue(), and passed in the place where the other fields have their error
    // line.
    m_dueRelative = new QLabel(form);
    m_dueRelative->setProperty("orvaneTone", QStringLiteral("variant"));
    column->addWidget(captionedField(QStringLiteral("تاریخ سررسید"), m_due, m_dueRelative, form));
    refreshDue();

    // Connected after the fields have been filled, so putting in the stored values does not mark
    // the form as changed. Errors follow the typing only once a submit has been tried, so nobody
    // is shown an error for a field not yet finished.
    for (QLineEdit* field : {m_number, m_bank, m_sayad}) {
        connect(field, &QLineEdit::textChanged, this, [this] {
            m_record->markDirty();
            if (m_touched)
                validate(true);
        });
        m_record->saveOnEnter(field);
    }

    // These values are only displayed: submit() does not put them into the details it sends.
    auto* locked = new QWidget;
    auto* lockedColumn = bareColumn(locked, 6);
    auto* heading = new QHBoxLayout;
    auto* lock = new QLabel(locked);
    lock->setPixmap(materialIcon(QStringLiteral("lock_outline"), theme.scheme.onSurfaceVariant, 18)
                        .pixmap(18, 18));
    heading->addWidget(lock);
    heading->addWidget(new QLabel(QStringLiteral("غیرقابل ویرایش"), locked), 1);
    lockedColumn->addLayout(heading);
    auto* amount =
        new QLabel(QStringLiteral("مبلغ: ") + money.formatWithUnit(cheque.amount), locked);
    amount->setObjectName(kLockedAmountKey);
    lockedColumn->addWidget(amount);
    lockedColumn->addWidget(new QLabel(
        QStringLiteral("طرف حساب: ") + (cheque.party ? cheque.party->name : QStringLiteral("—")),
        locked));
    lockedColumn->addWidget(
        new QLabel(QStringLiteral("نوع: ") + chequeDirectionLabel(cheque.direction), locked));
    auto* note = new QLabel(
        QStringLiteral(
            "مبلغ و طرف حساب در سند حسابداری ثبت‌شده‌اند. "
            "برای اصلاح آن‌ها، چک را ابطال کنید و دوباره ثبت کنید."),
        locked);
    note->setWordWrap(true);
    note->setProperty("orvaneTone", QStringLiteral("variant"));
    QFont small = note->font();
    small.setPixelSize(12);
    note->setFont(small);
    lockedColumn->addWidget(note);
    auto* lockedCard = new SoftCard(locked, form);
    lockedCard->setObjectName(kLockedKey);
    lockedCard->setFlat(true);
    column->addWidget(lockedCard);

    column->addWidget(m_record->saveButton(kSubmitKey, 0, 44, QStringLiteral("ذخیره تغییرات")));
    m_record->setFirstField(m_number);
    return RecordForm::framed(form, {kListKey, {}, 720, QMargins(20, 20, 20, 20), 16});
}

// Returns whether the form can be sent; show decides only whether the error lines are updated,
// which also clears those that no longer apply.
bool ChequeEditPage::validate(bool show)
{
    const auto required = [](QLineEdit* field) {
        // Trimmed first, so a field holding nothing but spaces counts as empty.
        return field->text().trimmed().isEmpty() ? std::optional(kRequired) : std::nullopt;
    };
    const std::optional<QString> number = required(m_number);
    const std::optional<QString> bank = required(m_bank);
    const QString sayad = m_sayad->text().trimmed();
    // The id is optional, so empty passes; anything else must have exactly kSayadIdLength
    // characters, and one too few or too many is refused.
    const std::optional<QString> sayadError = !sayad.isEmpty() && sayad.size() != kSayadIdLength
                                                  ? std::optional(kSayadLength)
                                                  : std::nullopt;
    if (show) {
        setErrorText(m_numberError, number.value_or(QString()));
        setErrorText(m_bankError, bank.value_or(QString()));
        setErrorText(m_sayadError, sayadError.value_or(QString()));
    }
    return !number && !bank && !sayadError;
}

// Keeps the button and the relative text together; to be called after each change of m_dueDate.
void ChequeEditPage::refreshDue()
{
    m_due->setText(formatChequeDate(m_dueDate));
    m_dueRelative->setText(chequeRelativeDueLabel(
        chequeDaysUntilDue(m_dueDate, m_container.read(clockProvider)->now())));
}

QCoro::Task<> ChequeEditPage::pickDueDate()
{
    const std::optional<QDate> picked = co_await guarded(
        this, pickChequeDueDate(this, *m_container.read(clockProvider), m_dueDate.date()));
    // Closing the picker without a choice leaves the date and the dirty flag as they were.
    if (!picked)
        co_return;
    // The picker gives a bare day, stored as its first moment in local time, which submit() turns
    // back into the same day.
    m_dueDate = picked->startOfDay();
    // Even the same day again counts as a change.
    m_record->markDirty();
    refreshDue();
}

// Does nothing while a save is running, so pressing Enter again cannot send the details twice.
QCoro::Task<> ChequeEditPage::submit()
{
    if (m_record->isSaving() || !m_read.cheque)
        co_return;
    m_touched = true;
    if (!validate(true))
        co_return;
    if (QWidget* focused = focusWidget())
        focused->clearFocus();
    m_record->setSaving(true);

    ChequeDetails details;
    details.chequeNumber = m_number->text().trimmed();
    details.bankName = m_bank->text().trimmed();
    const QString sayad = m_sayad->text().trimmed();
    // An emptied field is sent as no id, not as an empty string.
    details.sayadId = sayad.isEmpty() ? std::nullopt : std::optional(sayad);
    // The day has to be taken in local time. A due date held as 20:30 UTC on the 9th is midnight
    // on the 10th at UTC+3:30; without the conversion the 9th would be sent.
    details.dueDate = m_dueDate.toLocalTime().date();
    // Looked up before the wait, while the page is still in place, and used for success and
    // failure alike.
    SnackBarHost* host = SnackBarHost::of(this);
    try {
        co_await guarded(this, m_container.read(chequeFormControllerProvider.notifier())
                                   .updateDetails(m_read.cheque->id, details));
        // Both flags are cleared before the page is popped, since guardLeaving() was set up for
        // this page and the saved changes are no longer pending.
        m_record->setDirty(false);
        m_record->setSaving(false);
        if (host)
            host->show({.text = QStringLiteral("تغییرات چک ذخیره شد.")});
        // The true is what the edit() of the detail page checks before it loads the cheque again.
        m_container.read(routerProvider)->pop(QVariant(true));
        co_return;
    } catch (const TreasuryException& error) {
        if (host)
            host->show({.text = error.message()});
    } catch (...) {
        if (host)
            host->show({.text = QStringLiteral("پاسخ سرور خوانده نشد.")});
    }
    // Reached only after a failure. The form stays open with the entered values and is still
    // marked as changed if it was, so saving can be tried again.
    m_record->setSaving(false);
}

} // namespace orvane
