/*
 * Records one manual treasury movement: the user's choices go into m_form, and render() copies the
 * form's state back into the widgets. The amount and the description stay in their line edits and
 * are read when the form is validated or saved. submit() validates, marks the sheet busy and
 * starts save(), which closes the sheet on success and unlocks it on failure. Two subscriptions
 * feed the transfer targets and the ledger accounts, and they are made after the widgets they
 * touch. The function at the end builds the form and opens the sheet.
 */
#include "features/treasury/manual_treasury_transaction_sheet.h"

#include "accounting/accounting_providers.h"
#include "accounting/chart_of_accounts_controller.h"
#include "api/connection_status.h"
#include "formatting/currency_unit.h"
#include "formatting/formatting_providers.h"
#include "formatting/jalali_format.h"
#include "foundation/foundation_providers.h"
#include "platform/async/guarded.h"
#include "platform/ui/detached.h"
#include "platform/ui/snack_bar_host.h"
#include "treasury/cheque_display.h"
#include "treasury/treasury_account_list_controller.h"
#include "treasury/treasury_exception.h"
#include "treasury/treasury_providers.h"
#include "widgets/catalog_chip.h"
#include "widgets/flow_layout.h"
#include "widgets/form_parts.h"
#include "widgets/kit/amount_field.h"
#include "widgets/kit/bare_layout.h"
#include "widgets/kit/busy_button.h"
#include "widgets/kit/fitting_scroll_area.h"
#include "widgets/ledger_account_picker.h"
#include "widgets/material_icons.h"
#include "widgets/orvane_date_picker.h"
#include "widgets/party_picker_sheet.h"
#include "widgets/theme_application.h"
#include "widgets/treasury_account_picker.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

#include <array>

namespace orvane {

namespace {

// One button of the mode selector. `wire` ends up in the button's object name, `icon` is a
// material icon name and `label` is the text the user sees.
struct ModeSegment
{
    ManualTransactionMode mode;
    const char* wire;
    const char* icon;
    QString label;
};

// The order here is the order of the buttons in the row. The array is built on the first call and
// lives until the program ends, so callers may keep references into it.
const std::array<ModeSegment, 3>& modeSegments()
{
    static const std::array<ModeSegment, 3> segments{{
        {ManualTransactionMode::receipt, "receipt", "arrow_downward", QStringLiteral("دریافت")},
        {ManualTransactionMode::payment, "payment", "arrow_upward", QStringLiteral("پرداخت")},
        {ManualTransactionMode::transfer, "transfer", "swap_horiz", QStringLiteral("انتقال")},
    }};
    return segments;
}

// A wrapping line in the small body font, toned down through the "orvaneTone" property; the caller
// sets its text.
QLabel* sheetMutedLine(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setWordWrap(true);
    label->setProperty("orvaneTone", QStringLiteral("variant"));
    label->setFont(currentOrvaneTheme().font(TextRole::bodySmall));
    return label;
}

} // namespace

QString ManualTreasuryTransactionSheet::reasonChipKey(TreasuryTransactionReason reason)
{
    return QStringLiteral("treasury-transaction-sheet-reason-") + toWire(reason) +
           QStringLiteral("-chip");
}

// For receipt this gives "treasury-transaction-sheet-mode-field-receipt". A mode without a segment
// falls back to the selector's own key.
QString ManualTreasuryTransactionSheet::modeKey(ManualTransactionMode mode)
{
    for (const ModeSegment& segment : modeSegments())
        if (segment.mode == mode)
            return kModeKey + u'-' + QLatin1String(segment.wire);
    return kModeKey;
}

// The id keeps the keys of the offered accounts apart: account 7 gives
// "treasury-transaction-sheet-transfer-target-7".
QString ManualTreasuryTransactionSheet::transferTargetKey(qint64 accountId)
{
    return QStringLiteral("treasury-transaction-sheet-transfer-target-") +
           QString::number(accountId);
}

QString ManualTreasuryTransactionSheet::errorKey(const QString& fieldKey)
{
    return fieldKey + QStringLiteral("-error");
}

// Builds every field once, including those the current mode does not need; render() later shows or
// hides them. `closer` is kept for save(), which reports success through it. m_container, m_busy
// and m_confirm are not declared in this class but come from DialogFrame.
ManualTreasuryTransactionSheet::ManualTreasuryTransactionSheet(ProviderContainer& container,
                                                               ManualTreasuryTransactionForm form,
                                                               ModalCloser<bool> closer,
                                                               QWidget* parent)
    : DialogFrame(container, parent), m_closer(std::move(closer)), m_form(std::move(form))
{
    setObjectName(QStringLiteral("treasury-transaction-sheet"));
    const OrvaneTheme& theme = currentOrvaneTheme();
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(24, 16, 24, 16);
    outer->setSpacing(12);

    m_title = new QLabel(m_form.title(), this);
    m_title->setObjectName(kTitleKey);
    m_title->setWordWrap(true);
    m_title->setTextFormat(Qt::PlainText);
    m_title->setFont(theme.font(TextRole::titleMedium));
    outer->addWidget(m_title);

    m_list = new FittingScrollArea(this);
    m_list->setObjectName(kListKey);
    m_list->setWidgetResizable(true);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    auto* content = new QWidget(m_list);
    auto* column = bareColumn(content, 10);

    // Each build function fills its member, which is then added to the column, so a builder must
    // run before the line that adds its widget. The order of these calls is the order on screen.
    buildModeSelector(content);
    column->addWidget(m_modes);
    buildReasonField(content);
    column->addWidget(m_reasonField);
    buildPartyField(content);
    column->addWidget(m_partyBox);
    // An empty holder that keeps the place of the ledger account field in the column. setChart()
    // puts a new field into it whenever the chart changes.
    m_otherAccountBox = new QWidget(content);
    bareColumn(m_otherAccountBox);
    column->addWidget(m_otherAccountBox);

    m_transferTarget = new TreasuryAccountPickerField(
        QStringLiteral("به حساب"),
        [this](const TreasuryAccount& account) {
            // The form is updated first, because render() reads the chosen target back from it.
            m_form.setTransferTarget(account);
            render();
        },
        QStringLiteral("انتقال به کدام حساب؟"),
        [](const TreasuryAccount& account) { return transferTargetKey(account.id); }, content);
    m_transferTarget->setObjectName(kTransferTargetKey);
    m_transferTarget->setValidator([this](const std::optional<TreasuryAccount>&) {
        // Gives no message until the first submit. It reads m_amount when it runs, and that field
        // is made further down, so nothing may validate with m_checking set before then.
        return m_checking ? m_form.validate(m_amount->text()).transferTarget : std::nullopt;
    });
    column->addWidget(m_transferTarget);

    // Amount
    column->addWidget(fieldCaption(QStringLiteral("مبلغ"), content));
    const AmountField amount = amountField(kAmountKey, QStringLiteral("مبلغ"),
                                           currencyUnitLabel(m_form.money().unit()), content);
    m_amount = amount.field;
    column->addLayout(amount.row);
    m_amountError = errorLine(content, Qt::AlignLeading);
    m_amountError->setObjectName(errorKey(kAmountKey));
    column->addWidget(m_amountError);
    // textEdited fires for the user's typing and not for setText(). Before the first submit this
    // has no visible effect; afterwards the messages follow each keystroke.
    connect(m_amount, &QLineEdit::textEdited, this, [this] { showErrors(); });
    // The date starts as today: Enter after the amount records, as in any desktop form.
    connect(m_amount, &QLineEdit::returnPressed, this, [this] { submit(); });

    // Date: the day alone, as cheques show it.
    column->addWidget(fieldCaption(QStringLiteral("تاریخ"), content));
    m_date = new QPushButton(content);
    m_date->setObjectName(kDateKey);
    m_date->setProperty("orvaneVariant", QStringLiteral("outlined"));
    m_date->setLayoutDirection(Qt::RightToLeft);
    m_date->setIcon(
        materialIcon(QStringLiteral("calendar_today"), theme.scheme.onSurfaceVariant, 18));
    m_date->setMinimumHeight(44);
    column->addWidget(m_date);
    // Picking a date waits for a dialog, so the click starts a coroutine and returns at once.
    connect(m_date, &QPushButton::clicked, this, [this] { runDetached(pickDate()); });

    column->addWidget(fieldCaption(QStringLiteral("توضیحات (اختیاری)"), content));
    m_description = new QLineEdit(content);
    m_description->setObjectName(kDescriptionKey);
    m_description->setAccessibleName(QStringLiteral("توضیحات (اختیاری)"));
    column->addWidget(m_description);
    connect(m_description, &QLineEdit::returnPressed, this, [this] { submit(); });
    // The stretch takes up spare height, so that the fields stay together at the top when the list
    // is taller than its content.
    column->addStretch(1);
    m_list->setWidget(content);
    outer->addWidget(m_list, 1);

    m_confirm = new BusyButton(QStringLiteral("ثبت"), kSubmitKey, this);
    m_confirm->setMinimumHeight(48);
    outer->addWidget(m_confirm);
    connect(m_confirm, &QPushButton::clicked, this, [this] { submit(); });

    // Both watched: an account added elsewhere, or the chart arriving, shows at once.
    m_accounts = m_container.listen(
        treasuryAccountListControllerProvider,
        [this](const auto&, const TreasuryAccountList& list) {
            // The form decides which of the loaded accounts may receive the transfer. A load error
            // travels with them so that the picker can tell it apart from an empty list.
            m_transferTarget->setAccounts({m_form.transferTargets(list.accounts), list.loadError});
            // The stored target counts only while it is offered.
            render();
        },
        FireImmediately::yes);
    // Until setChart() has run once, m_otherAccount is null; showErrors(), selectMode() and
    // selectReason() test for that. The values passed to the callback are ignored because
    // setChart() reads the provider itself.
    m_chart = m_container.listen(
        chartOfAccountsControllerProvider, [this](const auto&, const auto&) { setChart(); },
        FireImmediately::yes);
    render();
    // Focus given to the sheet goes to the amount, so typing can start there.
    setFocusProxy(m_amount);
}

ManualTreasuryTransactionSheet::~ManualTreasuryTransactionSheet() = default;

// Makes one checkable button per segment and remembers it by mode in m_modeButtons, through which
// render() sets check, style and enabled state.
void ManualTreasuryTransactionSheet::buildModeSelector(QWidget* host)
{
    const OrvaneTheme& theme = currentOrvaneTheme();
    m_modes = new QWidget(host);
    m_modes->setObjectName(kModeKey);
    auto* row = bareRow(m_modes, 0);
    auto* group = new QButtonGroup(m_modes);
    group->setExclusive(true);
    for (const ModeSegment& segment : modeSegments()) {
        auto* button = new QPushButton(segment.label, m_modes);
        button->setObjectName(modeKey(segment.mode));
        button->setCheckable(true);
        button->setIcon(materialIcon(QLatin1String(segment.icon), theme.scheme.primary, 18));
        button->setProperty("orvaneVariant", QStringLiteral("outlined"));
        button->setMinimumHeight(40);
        // Ignored makes the layout disregard the width of the label, and with the equal stretch
        // below the three segments share the row evenly, whatever the length of their texts.
        button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        group->addButton(button);
        row->addWidget(button, 1);
        m_modeButtons[segment.mode] = button;
        connect(button, &QPushButton::clicked, this,
                [this, mode = segment.mode] { selectMode(mode); });
    }
}

// Creates a chip for each reason the form offers, in the form's order. The chips start without
// text because their wording depends on the mode, which render() applies.
void ManualTreasuryTransactionSheet::buildReasonField(QWidget* host)
{
    m_reasonField = new QWidget(host);
    m_reasonField->setObjectName(kReasonKey);
    auto* column = bareColumn(m_reasonField, 4);
    auto* chipBox = new QWidget(m_reasonField);
    auto* chips = new FlowLayout(chipBox, 8, 8, FlowLayout::Hint::widestItem);
    for (const TreasuryTransactionReason reason : ManualTreasuryTransactionForm::offeredReasons()) {
        auto* chip = new CatalogChip(QString(), {}, chipBox);
        chip->setObjectName(reasonChipKey(reason));
        chips->addWidget(chip);
        m_reasonChips[reason] = chip;
        connect(chip, &CatalogChip::clicked, this, [this, reason] { selectReason(reason); });
    }
    column->addWidget(chipBox);
    m_reasonError = errorLine(m_reasonField, Qt::AlignLeading);
    m_reasonError->setObjectName(errorKey(kReasonKey));
    column->addWidget(m_reasonError);
}

// Builds the caption, the picker button, a hint and an error line. Caption and button text stay
// empty here, since render() chooses them from the mode and the chosen party.
void ManualTreasuryTransactionSheet::buildPartyField(QWidget* host)
{
    const OrvaneTheme& theme = currentOrvaneTheme();
    m_partyBox = new QWidget(host);
    auto* column = bareColumn(m_partyBox, 4);
    m_partyCaption = fieldCaption(QString(), m_partyBox);
    column->addWidget(m_partyCaption);
    m_party = new QPushButton(m_partyBox);
    m_party->setObjectName(kPartyKey);
    m_party->setProperty("orvaneVariant", QStringLiteral("outlined"));
    m_party->setMinimumHeight(44);
    m_party->setIcon(
        materialIcon(QStringLiteral("person_search"), theme.scheme.onSurfaceVariant, 20));
    column->addWidget(m_party);
    m_partySupport = sheetMutedLine(m_partyBox);
    column->addWidget(m_partySupport);
    m_partyError = errorLine(m_partyBox, Qt::AlignLeading);
    m_partyError->setObjectName(errorKey(kPartyKey));
    column->addWidget(m_partyError);
    connect(m_party, &QPushButton::clicked, this, [this] { runDetached(pickParty()); });
}

// Rebuilds the ledger account field from the current chart. A loaded chart supplies the choices,
// while the loading, failed and nothing-to-choose cases leave them empty and explain why in the
// helper text.
void ManualTreasuryTransactionSheet::setChart()
{
    const ChartOfAccountsState chart = m_container.read(chartOfAccountsControllerProvider);
    std::vector<Account> all;
    std::vector<Account> postable;
    std::optional<QString> support;
    if (const auto* loaded = std::get_if<ChartOfAccountsLoaded>(&chart)) {
        // The full list goes to the picker as well as the postable one, so `all` keeps accounts
        // that cannot be chosen themselves.
        all = loaded->accounts;
        for (const Account& account : all)
            if (account.isPostable)
                postable.push_back(account);
        if (postable.empty())
            support = QStringLiteral("حساب قابل ثبتی وجود ندارد.");
    } else if (std::holds_alternative<ChartOfAccountsLoading>(chart)) {
        support = QStringLiteral("در حال بارگذاری حساب‌ها…");
    } else {
        support = QStringLiteral("بارگذاری حساب‌ها ناموفق بود.");
    }
    // The picker holds its choices from the start: a new chart makes a new field.
    if (m_otherAccount) {
        // deleteLater() waits for the event loop, so without hide() the old field would stay
        // visible beside the new one until then.
        m_otherAccount->hide();
        m_otherAccount->deleteLater();
    }
    LedgerAccountPickerField::Setup setup;
    setup.label = QStringLiteral("حساب");
    setup.accounts = postable;
    setup.allAccounts = all;
    setup.helper = support;
    setup.onChanged = [this](const std::optional<Account>& account) {
        // An empty choice is not passed to the form; it just leads to a redraw.
        if (account)
            m_form.setLedgerAccount(*account);
        render();
    };
    setup.validator = [this](const std::optional<Account>&) {
        // The same rule as for the transfer target: the form is asked on each validation, and the
        // answer is held back until a submit was tried.
        return m_checking ? m_form.validate(m_amount->text()).ledgerAccount : std::nullopt;
    };
    m_otherAccount = new LedgerAccountPickerField(std::move(setup), m_otherAccountBox);
    m_otherAccount->setObjectName(kOtherAccountKey);
    m_otherAccountBox->layout()->addWidget(m_otherAccount);
    // The stored account shows only while it is among the choices.
    const std::optional<Account>& stored = m_form.ledgerAccount();
    // Compared by id, so an account that was renamed in the new chart still counts as the stored
    // one. If account 12 is stored and the new chart has no postable 12, the new field starts
    // empty.
    const bool offered = stored && std::ranges::any_of(postable, [&](const Account& account) {
                             return account.id == stored->id;
                         });
    m_otherAccount->setAccount(offered ? stored : std::nullopt);
    // The new field knows nothing of the form's mode or of errors already on show; this brings its
    // box and its message up to date.
    render();
}

// Copies the whole state of m_form and m_busy into the widgets. It changes nothing in the form, so
// it can run after any change, and whoever changes the form calls it afterwards.
void ManualTreasuryTransactionSheet::render()
{
    const ManualTransactionMode mode = m_form.mode();
    m_title->setText(m_form.title());
    m_modes->setVisible(m_form.showsModeSelector());
    for (const auto& [segmentMode, button] : m_modeButtons) {
        // The loop order does not matter: in an exclusive group Qt ignores unchecking the checked
        // button. Going from receipt to payment, receipt lets go when payment is checked.
        button->setChecked(segmentMode == mode);
        button->setEnabled(!m_busy);
        // The chosen segment is filled, so the choice reads without a check mark.
        const QString variant =
            segmentMode == mode ? QStringLiteral("tonal") : QStringLiteral("outlined");
        // Style sheet rules that depend on a property are not evaluated again when the property
        // changes, hence the unpolish and polish. The comparison spares that work for segments
        // whose look stays the same.
        if (button->property("orvaneVariant").toString() != variant) {
            button->setProperty("orvaneVariant", variant);
            button->style()->unpolish(button);
            button->style()->polish(button);
        }
    }
    m_reasonField->setVisible(m_form.showsReason());
    for (const auto& [reason, chip] : m_reasonChips) {
        // The same reason can read differently by mode, so the labels are set again on each pass
        // and not just when the chips are made.
        chip->setText(ManualTreasuryTransactionForm::reasonLabel(reason, mode));
        chip->setSelected(m_form.reason() == reason);
    }
    m_partyBox->setVisible(m_form.showsParty());
    m_partyCaption->setText(mode == ManualTransactionMode::receipt ? QStringLiteral("مشتری")
                                                                   : QStringLiteral("طرف حساب"));
    m_party->setText(m_form.party() ? m_form.party()->name : QStringLiteral("انتخاب طرف حساب"));
    m_party->setProperty("orvaneTone",
                         m_form.party() ? QVariant() : QVariant(QStringLiteral("variant")));
    // A locked sheet shows its party in the disabled style and does not open the picker.
    m_party->setEnabled(!m_form.partyLocked() && !m_busy);
    m_partySupport->setText(QStringLiteral("برای ادامه، طرف حساب را انتخاب کنید."));
    m_partySupport->setVisible(!m_form.party());
    if (m_otherAccountBox)
        m_otherAccountBox->setVisible(m_form.showsLedgerAccount());
    m_transferTarget->setVisible(m_form.showsTransferTarget());
    m_transferTarget->setValue(m_form.transferTarget());
    m_date->setText(formatChequeDate(m_form.date()));
    // Read-only and not disabled: the text can still be read and selected while a save runs, but
    // it can't be edited.
    m_amount->setReadOnly(m_busy);
    m_description->setReadOnly(m_busy);
    showBusy(m_form.submitEnabled());
    showErrors();
}

// Validates the form once for the three plain error lines. Before the first submit it uses an
// empty Errors value, which clears them.
void ManualTreasuryTransactionSheet::showErrors()
{
    const ManualTreasuryTransactionForm::Errors errors =
        m_checking ? m_form.validate(m_amount->text()) : ManualTreasuryTransactionForm::Errors{};
    setErrorText(m_reasonError, errors.reason.value_or(QString()));
    setErrorText(m_partyError, errors.party.value_or(QString()));
    setErrorText(m_amountError, errors.amount.value_or(QString()));
    // The two pickers show their own messages through the validators they were given. They are
    // asked just while the form shows their field, so a hidden picker is not validated.
    if (m_otherAccount && m_form.showsLedgerAccount())
        m_otherAccount->validate();
    if (m_form.showsTransferTarget())
        m_transferTarget->validate();
}

// Needs no check of m_busy, because render() disables the mode buttons during a save. The ledger
// account field is emptied here by hand, as render() does not set its account.
void ManualTreasuryTransactionSheet::selectMode(ManualTransactionMode mode)
{
    m_form.selectMode(mode);
    if (m_otherAccount)
        m_otherAccount->setAccount(std::nullopt);
    render();
}

void ManualTreasuryTransactionSheet::selectReason(TreasuryTransactionReason reason)
{
    // The chips stay enabled during a save, so the click has to be refused here; otherwise the
    // form could change while it is being saved.
    if (m_busy)
        return;
    m_form.selectReason(reason);
    // The form may drop its ledger account when the reason changes. The field is cleared just in
    // that case, so an account that is still valid for the form stays visible.
    if (m_otherAccount && !m_form.ledgerAccount())
        m_otherAccount->setAccount(std::nullopt);
    render();
}

// Waits for the party picker and stores the answer. The container and the form are members, so the
// wait goes through guarded(), which keeps the coroutine from resuming once the sheet is gone.
QCoro::Task<> ManualTreasuryTransactionSheet::pickParty()
{
    if (m_form.partyLocked())
        co_return;
    try {
        const std::optional<Party> party =
            co_await guarded(this, showPartyPickerSheet(this, m_container));
        // No party means the picker was closed without a choice; the earlier party is kept.
        if (!party)
            co_return;
        m_form.setParty(*party);
        render();
    } catch (...) {
        // Nobody awaits this task; the party stays as it was.
    }
}

QCoro::Task<> ManualTreasuryTransactionSheet::pickDate()
{
    try {
        // Today comes from the clock provider and not from the system directly, so the range
        // follows the same clock that gave the form its first date.
        const QDate today = m_container.read(clockProvider)->now().date();
        const int year = toJalali(today).year;
        // The bounds are the first days of Jalali years, two years back and five ahead. In 1404
        // they are 1402/1/1 and 1409/1/1, with the form's current day as the starting choice.
        const std::optional<QDate> picked = co_await guarded(
            this, showOrvaneDatePicker(this, fromJalali(year - 2, 1, 1), m_form.date().date(),
                                       fromJalali(year + 5, 1, 1)));
        if (!picked)
            co_return;
        // The form's date holds a time as well as a day; the picker returns a day alone, and the
        // form combines them.
        m_form.pickDay(*picked);
        render();
    } catch (...) {
        // Nobody awaits this task; the date stays as it was.
    }
}

// Enter in the amount, Enter in the description and the button all arrive here. Validation stops a
// faulty form before anything is sent, and a valid one locks the sheet before the save begins.
void ManualTreasuryTransactionSheet::submit()
{
    // Keeps a second Enter from starting another save while one is running, and blocks a form that
    // is not ready to be submitted.
    if (m_busy || !m_form.submitEnabled())
        return;
    // Set before validating and not reset afterwards: from the first attempt on, showErrors() and
    // the pickers' validators report problems as the user edits.
    m_checking = true;
    if (m_form.validate(m_amount->text()).any()) {
        showErrors();
        return;
    }
    if (QWidget* focused = focusWidget())
        focused->clearFocus();
    // The flag must be set before render(), which locks the fields from it, and before save()
    // starts, so that no other submit can get in between.
    m_busy = true;
    render();
    // The texts are handed over by value, so the coroutine has its own copies and does not depend
    // on the line edits while it waits.
    runDetached(save(m_amount->text(), m_description->text()));
}

QCoro::Task<> ManualTreasuryTransactionSheet::save(QString amountText, QString description)
{
    // Nobody awaits this task: every failure ends here. When the sheet is gone, nothing resumes.
    try {
        // m_form is passed as it stands, which is why the sheet is locked for the length of this
        // call.
        co_await guarded(this,
                         saveManualTreasuryTransaction(m_container, m_form, std::move(amountText),
                                                       std::move(description)));
        // The host is looked up from this widget before the sheet is closed, while it still has
        // its place in the window. Without a host the save succeeds without a message.
        if (SnackBarHost* host = SnackBarHost::of(this))
            host->show(SnackBar{ManualTreasuryTransactionForm::kSaved});
        // m_busy stays true on this path, so a late Enter cannot record the same movement twice
        // while the sheet is closing.
        m_closer.close(true);
        co_return;
    } catch (const TreasuryException& refused) {
        if (SnackBarHost* host = SnackBarHost::of(this))
            host->show(SnackBar{refused.message()});
    } catch (...) {
        // Another kind of failure says nothing; the sheet keeps every input.
    }
    // Reached after a failure alone, since success returns above. Unlocking lets the user correct
    // the input and submit again.
    m_busy = false;
    render();
}

// Prepares the form before the sheet opens and waits until it closes. The answer of the sheet is
// not used, so a caller cannot tell a saved movement from a dismissed sheet.
QCoro::Task<> showManualTreasuryTransactionSheet(QWidget* anchor, ProviderContainer& container,
                                                 TreasuryAccount account,
                                                 std::optional<Party> settlementParty,
                                                 TreasuryTransactionType settlementType)
{
    // The builder below keeps this pointer and the sheet keeps using the container, so the
    // container must outlive the sheet.
    ProviderContainer* scope = &container;
    // The clock is read once here, so the form's date starts at the moment of opening.
    ManualTreasuryTransactionForm form(std::move(account), container.read(moneyFormatterProvider),
                                       container.read(clockProvider)->now(),
                                       std::move(settlementParty), settlementType);
    SheetOptions options;
    options.maxWidth = ManualTreasuryTransactionSheet::kMaxWidth;
    co_await showSheet<bool>(
        anchor,
        [scope, form = std::move(form)](ModalCloser<bool> closer) -> QWidget* {
            // The lambda is not mutable, so its captured form is const and the sheet receives a
            // copy of it.
            return new ManualTreasuryTransactionSheet(*scope, form, std::move(closer));
        },
        options);
}

} // namespace orvane
