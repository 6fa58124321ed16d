/*
 * Collects a new cheque and registers it. The constructor lays out fixed fields once and gives the
 * account, party, invoice and photo sections their own slots, which are refilled as their data
 * changes. Choices live in members such as m_party, m_account, m_dueDate and m_allocations, while
 * the number, bank, Sayad id and amount are read from their inputs when needed. The first
 * validate() switches on checking during edits, and submit() builds the request from members and
 * inputs once validate() has passed. Dialogs and the save are awaited through guarded with the
 * page as its owner.
 */
#include "features/treasury/cheque_form_page.h"

#include "accounting/accounting_providers.h"
#include "api/idempotency.h"
#include "features/treasury/cheque_fields.h"
#include "features/treasury/cheque_invoice_picker.h"
#include "features/treasury/cheque_photo_view.h"
#include "formatting/formatting_providers.h"
#include "formatting/money_format.h"
#include "formatting/thousands_separator_input_formatter.h"
#include "foundation/foundation_providers.h"
#include "handoff/handoff_providers.h"
#include "invoicing/settlement_terms.h"
#include "parties/models/party_type_label.h"
#include "platform/async/guarded.h"
#include "platform/router/router.h"
#include "platform/time/clock.h"
#include "platform/ui/detached.h"
#include "platform/ui/file_dialogs.h"
#include "platform/ui/snack_bar_host.h"
#include "treasury/cheque_display.h"
#include "treasury/treasury_exception.h"
#include "treasury/treasury_providers.h"
#include "widgets/form_parts.h"
#include "widgets/kit/bare_layout.h"
#include "widgets/kit/record_form.h"
#include "widgets/layout_clearing.h"
#include "widgets/ledger_account_picker.h"
#include "widgets/material_icons.h"
#include "widgets/orvane_sub_page_app_bar.h"
#include "widgets/party_picker_sheet.h"
#include "widgets/responsive_layout.h"
#include "widgets/router_entry.h"
#include "widgets/soft_card.h"
#include "widgets/tab_order_as_read.h"
#include "widgets/text_input_filter.h"
#include "widgets/theme_application.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

namespace orvane {

namespace {

QLabel* chequeNote(const QString& text, QWidget* parent, int pixels = 13)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setProperty("orvaneTone", QStringLiteral("variant"));
    QFont font = label->font();
    font.setPixelSize(pixels);
    label->setFont(font);
    return label;
}

} // namespace

// The source is left unnamed because camera and gallery both lead to the same file dialog here.
// Dismissing the dialog gives nullopt, which pickPhoto treats as no change.
QCoro::Task<std::optional<ChequePhoto>> pickChequePhotoFile(QWidget* parent, ChequePhotoSource)
{
    const std::optional<OpenedFile> file = co_await chooseFileToOpen(
        parent, OpenFileRequest{QStringLiteral("تصویر چک"), QStringLiteral("cheque-photo-dialog"),
                                QStringLiteral("Images (*.png *.jpg *.jpeg *.webp)")});
    if (!file)
        co_return std::nullopt;
    co_return ChequePhoto{file->fileName, file->bytes};
}

// The picker function comes from the container, so pickPhoto can be given another one without
// changing the page.
const Provider<ChequePhotoPicker> chequePhotoPickerProvider{
    [](Ref&) { return ChequePhotoPicker(&pickChequePhotoFile); }};

QString ChequeFormPage::directionKey(ChequeDirection direction)
{
    return QStringLiteral("cheque-form-direction-") + toWire(direction);
}

// The idempotency key is made once for the page and reused by each submit, so a retry after a
// failed save carries the same key. The order of the body matters: m_record and m_form have to be
// set before the account section is built, because its callbacks and the Tab ordering use them.
ChequeFormPage::ChequeFormPage(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container), m_money(container.read(moneyFormatterProvider)),
      m_idempotencyKey(newIdempotencyKey())
{
    const OrvaneTheme& theme = currentOrvaneTheme();
    auto* page = bareColumn(this, 0);
    page->addWidget(new OrvaneSubPageAppBar(kTitle, m_container.read(routerProvider).get(), this));
    m_record = new RecordForm(this, [this] { runDetached(submit()); });

    // Made without a parent; RecordForm::framed takes it in at the end, once its contents are
    // complete.
    auto* form = new QWidget;
    m_form = form;
    auto* column = bareColumn(form, 14);

    // Direction: two segments, no tick on the chosen one.
    auto* segments = new QWidget(form);
    segments->setObjectName(kDirectionKey);
    auto* segmentRow = bareRow(segments, 0);
    for (const ChequeDirection direction :
         {ChequeDirection::receivable, ChequeDirection::payable}) {
        auto* segment = new QPushButton(chequeDirectionLabel(direction), segments);
        segment->setObjectName(directionKey(direction));
        segment->setCheckable(true);
        segment->setIcon(materialIcon(direction == ChequeDirection::receivable
                                          ? QStringLiteral("arrow_downward")
                                          : QStringLiteral("arrow_upward"),
                                      theme.scheme.onSurfaceVariant, 18));
        connect(segment, &QPushButton::clicked, this,
                [this, direction] { chooseDirection(direction); });
        // Kept with its direction so that chooseDirection can repaint both segments from one
        // value.
        m_directionButtons.push_back({segment, direction});
        segmentRow->addWidget(segment, 1);
    }
    column->addWidget(segments);

    m_partyField = new QWidget(form);
    m_partyField->setObjectName(kPartyKey);
    m_partyColumn = bareColumn(m_partyField, 4);
    column->addWidget(m_partyField);

    m_number = chequeDigitsField(kNumberKey, form);
    followChequeNumberRule(m_number);
    m_bank = new QLineEdit(form);
    m_bank->setObjectName(kBankKey);
    m_numberError = errorLine(form, Qt::AlignLeading);
    m_bankError = errorLine(form, Qt::AlignLeading);
    auto* numberRow = new ResponsiveFieldRow({}, 500, form);
    numberRow->addWidget(
        captionedField(QStringLiteral("شماره چک"), m_number, m_numberError, numberRow));
    numberRow->addWidget(
        captionedField(QStringLiteral("نام بانک"), m_bank, m_bankError, numberRow));
    column->addWidget(numberRow);

    m_sayad = chequeDigitsField(kSayadKey, form);
    m_sayadError = errorLine(form, Qt::AlignLeading);
    QLabel* counter = followSayadRule(m_sayad, form);
    auto* sayadBox = captionedField(QStringLiteral("شناسه صیاد (اختیاری)"), m_sayad, m_sayadError,
                                    form, counter);
    // Appended to the box's own layout, so the hint stands below the row with the error and the
    // counter.
    sayadBox->layout()->addWidget(chequeNote(
        QStringLiteral("شناسه‌ی ۱۶ رقمی چاپ‌شده روی برگه‌ی چک"),
        sayadBox, 12));
    column->addWidget(sayadBox);

    m_due = chequeDueButton(
        kDueKey, [this] { runDetached(pickDueDate()); }, form);
    m_dueBelow = errorLine(form, Qt::AlignLeading);
    auto* dueBox = captionedField(QStringLiteral("تاریخ سررسید"), m_due, m_dueBelow, form);
    dueBox->setObjectName(kDueFieldKey);
    m_amount = chequeDigitsField(kAmountKey, form);
    // Formatting zero and dropping the part before the first space leaves the unit's name: "0 X"
    // gives "X", and a unit of two words stays whole. This needs a formatter that puts a space
    // between number and unit.
    m_amount->setPlaceholderText(m_money.formatWithUnit(0).section(u' ', 1));
    installInputFilters(m_amount, {thousandsSeparatorInputFormatter});
    connect(m_amount, &QLineEdit::textChanged, this, [this] { amountEdited(); });
    m_amountError = errorLine(form, Qt::AlignLeading);
    auto* amountBox = captionedField(
        QStringLiteral("مبلغ (") + m_money.formatWithUnit(0).section(u' ', 1) + QStringLiteral(")"),
        m_amount, m_amountError, form);
    auto* dueRow = new ResponsiveFieldRow({}, 500, form);
    dueRow->addWidget(dueBox);
    dueRow->addWidget(amountBox);
    column->addWidget(dueRow);
    // With no date chosen yet this leaves the button's text empty and the line below it untouched.
    refreshDue();

    auto* accountSlot = new QWidget(form);
    auto* accountColumn = bareColumn(accountSlot);
    column->addWidget(accountSlot);
    // Runs now and again on each change of the chart, so the slot and its layout are captured by
    // value: they are locals of the constructor and the lambda outlives it.
    const auto buildAccountField = [this, accountSlot, accountColumn] {
        clearLayout(accountColumn);
        m_postable.clear();
        // Stays empty until the chart has loaded, which keeps "not known yet" apart from a loaded
        // chart without accounts.
        std::optional<std::vector<Account>> all;
        if (const auto* loaded = std::get_if<ChartOfAccountsLoaded>(&m_chart)) {
            all = loaded->accounts;
            for (const Account& account : loaded->accounts)
                if (account.isPostable)
                    m_postable.push_back(account);
        }
        LedgerAccountPickerField::Setup setup;
        setup.label = QStringLiteral("حساب مقابل");
        setup.accounts = m_postable;
        setup.allAccounts = all;
        setup.sheetTitle = QStringLiteral("انتخاب حساب مقابل");
        setup.searchFieldKey = QStringLiteral("cheque-form-account-search-field");
        setup.optionKey = [](const Account& account) -> std::optional<QString> {
            return QStringLiteral("cheque-form-account-option-%1").arg(account.id);
        };
        // m_account mirrors the field's choice. The validator below judges the field, but submit()
        // reads m_account, so the two have to stay in step.
        setup.onChanged = [this](const std::optional<Account>& account) {
            m_account = account;
            m_record->markDirty();
        };
        setup.validator = [](const std::optional<Account>& account) -> std::optional<QString> {
            return account ? std::nullopt : std::optional(kAccountRequired);
        };
        m_accountField = new LedgerAccountPickerField(std::move(setup), accountSlot);
        m_accountField->setObjectName(kAccountKey);
        // The new field starts without a choice, so the earlier one is put back if its id is still
        // among the postable accounts. Otherwise m_account is reset too, or submit() could send an
        // account the field no longer shows.
        if (m_account && std::any_of(m_postable.begin(), m_postable.end(),
                                     [this](const Account& a) { return a.id == m_account->id; }))
            m_accountField->setAccount(m_account);
        else
            m_account.reset();
        accountColumn->addWidget(m_accountField);
        // Comes after m_accountField is assigned, because the helper text is written to the new
        // field.
        renderAccountHelper();
        // Made again once the chart has come, after the rest of the form.
        orderTabsSoon();
    };
    // The current state is read before listening, so the first build below already has a chart
    // state to go by. Later states arrive through the subscription, which is kept in a member
    // because its callback captures the page.
    m_chart = m_container.read(chartOfAccountsControllerProvider);
    m_chartSubscription = m_container.listen(
        chartOfAccountsControllerProvider,
        [this, buildAccountField](const auto&, const ChartOfAccountsState& next) {
            m_chart = next;
            buildAccountField();
        });
    buildAccountField();

    auto* pickerSlot = new QWidget(form);
    m_pickerSlot = bareColumn(pickerSlot);
    column->addWidget(pickerSlot);

    auto* photoBox = new QWidget;
    auto* photoOuter = bareColumn(photoBox, 6);
    auto* photoTitle = new QLabel(QStringLiteral("تصویر چک (اختیاری)"), photoBox);
    QFont titleFont = photoTitle->font();
    titleFont.setWeight(QFont::Medium);
    photoTitle->setFont(titleFont);
    photoOuter->addWidget(photoTitle);
    photoOuter->addWidget(chequeNote(
        QStringLiteral(
            "از روی برگه‌ی چک عکس بگیرید تا هر زمان لازم شد در دسترس باشد."),
        photoBox));
    auto* photoSlot = new QWidget(photoBox);
    m_photoColumn = bareColumn(photoSlot);
    photoOuter->addWidget(photoSlot);
    // Flat inside the form's card: one shadow per surface.
    auto* photoCard = new SoftCard(photoBox, form);
    photoCard->setFlat(true);
    column->addWidget(photoCard);
    renderPhoto();

    column->addWidget(m_record->saveButton(kSubmitKey, 0, 44, kTitle));

    for (QLineEdit* field : {m_number, m_bank, m_sayad, m_amount}) {
        m_record->watch(field);
        // The amount is left out because its textChanged already goes to amountEdited(), which
        // validates and also informs the invoice picker.
        if (field != m_amount)
            connect(field, &QLineEdit::textChanged, this, [this] {
                if (m_validating)
                    validate();
            });
    }

    buildPartyField();
    // Paints the segments and writes the account helper, so it follows the creation of the buttons
    // and of the account field.
    chooseDirection(ChequeDirection::receivable);

    page->addWidget(
        RecordForm::framed(form, {kListKey, kCardKey, 720, QMargins(20, 20, 20, 20), 16}, this), 1);
    m_record->setFirstField(m_number);
    m_record->guardLeaving(this);
}

bool ChequeFormPage::isSubmitting() const
{
    return m_record->isSaving();
}

// Fills the party section in one of two shapes: a card with a change button when a party is
// chosen, or the search and quick-add buttons with an error line when none is. It touches this
// section alone; renderParty() also brings the invoice picker into line.
void ChequeFormPage::buildPartyField()
{
    clearLayout(m_partyColumn);
    const OrvaneTheme& theme = currentOrvaneTheme();
    if (m_party) {
        auto* row = new QWidget(m_partyField);
        auto* line = bareRow(row);
        auto* icon = new QLabel(row);
        icon->setPixmap(materialIcon(QStringLiteral("person"), theme.scheme.onSurfaceVariant, 22)
                            .pixmap(22, 22));
        line->addWidget(icon);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(0);
        texts->addWidget(new QLabel(m_party->name, row));
        texts->addWidget(
            chequeNote(QStringLiteral("طرف حساب · ") + partyTypeLabel(m_party->type), row));
        line->addLayout(texts, 1);
        auto* change = new QPushButton(QStringLiteral("تغییر"), row);
        change->setObjectName(kPartyChangeKey);
        change->setProperty("orvaneVariant", QStringLiteral("text"));
        connect(change, &QPushButton::clicked, this, [this] {
            clearParty();
            m_record->markDirty();
        });
        line->addWidget(change);
        auto* card = new SoftCard(row, m_partyField);
        card->setFlat(true);
        card->setObjectName(kSelectedPartyKey);
        m_partyColumn->addWidget(card);
        // The card has no error line. validate() skips a null label, so the pointer is cleared
        // here to keep it off the label of the previous layout.
        m_partyError = nullptr;
        return;
    }
    m_partyColumn->addWidget(fieldCaption(QStringLiteral("طرف حساب"), m_partyField));
    auto* row = new QHBoxLayout;
    auto* search = new QPushButton(QStringLiteral("جستجو با نام…"), m_partyField);
    search->setObjectName(kPartySearchKey);
    search->setAccessibleName(QStringLiteral("طرف حساب"));
    search->setProperty("orvaneVariant", QStringLiteral("outlined"));
    search->setIcon(materialIcon(QStringLiteral("search"), theme.scheme.onSurfaceVariant, 18));
    connect(search, &QPushButton::clicked, this, [this] { runDetached(openPartyPicker()); });
    row->addWidget(search, 1);
    auto* add = new QPushButton(QStringLiteral("جدید"), m_partyField);
    add->setObjectName(kQuickAddKey);
    add->setProperty("orvaneVariant", QStringLiteral("text"));
    add->setIcon(materialIcon(QStringLiteral("person_add"), theme.scheme.primary, 18));
    connect(add, &QPushButton::clicked, this, [this] { runDetached(quickAddParty()); });
    row->addWidget(add);
    m_partyColumn->addLayout(row);
    m_partyError = errorLine(m_partyField, Qt::AlignLeading);
    m_partyColumn->addWidget(m_partyError);
    // The error line was just made and is blank; validating again puts the "required" message back
    // if checking has already begun.
    if (m_validating)
        validate();
}

// Matches the invoice picker to the party: made when a party appears, updated when both exist,
// discarded when the party is gone. Without either, the party section alone is rebuilt.
void ChequeFormPage::renderParty()
{
    buildPartyField();
    if (m_party && !m_picker) {
        // The amount is passed as it stands now; later edits reach the picker through
        // amountEdited(). The callback replaces the whole allocation list, so m_allocations holds
        // the picker's latest report.
        m_picker =
            new ChequeInvoicePicker(m_container, m_party->id, m_direction, parsedAmount(),
                                    [this](const std::vector<ChequeAllocation>& allocations) {
                                        m_allocations = allocations;
                                    });
        m_pickerSlot->addWidget(m_picker);
    } else if (m_party && m_picker) {
        m_picker->setParty(m_party->id, m_direction);
    } else if (!m_party && m_picker) {
        discardLater(m_picker);
        m_picker = nullptr;
    }
    // The party's section and the invoices are made anew, at the end of Qt's Tab order.
    orderTabsSoon();
}

void ChequeFormPage::orderTabsSoon()
{
    // Once what was just laid out is shown: a widget added to a layout shows on a later turn.
    QTimer::singleShot(0, m_form, [form = m_form] { orderTabsAsRead(form); });
}

// Leaves marking the form dirty to its callers. Choosing the same party again keeps the picker,
// which then goes through setParty() in renderParty().
void ChequeFormPage::selectParty(const Party& party)
{
    // A new party is a new picker with nothing ticked.
    if (m_picker && m_party && m_party->id != party.id) {
        discardLater(m_picker);
        m_picker = nullptr;
    }
    m_party = party;
    // Emptied before renderParty(), so that allocations a picker reports while it is being set up
    // are not wiped afterwards.
    m_allocations.clear();
    renderParty();
}

// Resets party and allocations together, since the allocations belong to that party's invoices;
// renderParty() then discards the picker.
void ChequeFormPage::clearParty()
{
    m_party.reset();
    m_allocations.clear();
    renderParty();
}

// Serves both the constructor and the segment buttons. The form turns dirty when the direction
// really differs, so clicking the chosen segment again does not count as an edit.
void ChequeFormPage::chooseDirection(ChequeDirection direction)
{
    if (direction != m_direction)
        m_record->markDirty();
    m_direction = direction;
    for (const auto& [button, value] : m_directionButtons) {
        // A click toggles a checkable button by itself, so clicking the chosen segment unchecks
        // it. Setting both from `direction` checks it again and keeps exactly one segment on.
        button->setChecked(value == direction);
        // The chosen segment tonal, the other outlined; no tick on either.
        button->setProperty("orvaneVariant", value == direction ? QStringLiteral("tonal")
                                                                : QStringLiteral("outlined"));
        // Qt does not reapply style sheet rules when a dynamic property changes, so without this
        // pair the segment would keep its old look.
        button->style()->unpolish(button);
        button->style()->polish(button);
    }
    if (m_picker && m_party)
        m_picker->setParty(m_party->id, direction);
    renderAccountHelper();
}

void ChequeFormPage::renderAccountHelper()
{
    if (!m_accountField)
        return;
    QString helper;
    // The order of the cases matters. Postable accounts give the hint for the current direction;
    // with none, a failed load, a loaded chart without postable accounts and a load still running
    // each get their own text.
    if (!m_postable.empty())
        helper =
            m_direction == ChequeDirection::payable
                ? QStringLiteral(
                      "حسابی که این چک بابت تسویه‌ی آن صادر می‌شود؛ مثلاً "
                      "حساب پرداختنی تأمین‌کننده.")
                : QStringLiteral(
                      "حسابی که این چک بابت تسویه‌ی آن دریافت می‌شود؛ مثلاً "
                      "حساب دریافتنی مشتری.");
    else if (std::holds_alternative<ChartOfAccountsError>(m_chart))
        helper = QStringLiteral("بارگذاری حساب‌ها ناموفق بود.");
    else if (std::holds_alternative<ChartOfAccountsLoaded>(m_chart))
        helper = QStringLiteral(
            "حساب قابل ثبتی وجود ندارد؛ ابتدا در بخش «حساب‌ها» یکی بسازید.");
    else
        helper = QStringLiteral("در حال بارگذاری حساب‌ها…");
    m_accountField->setHelperText(helper);
}

// Empty and unreadable input both give 0. validate() tells the two apart by looking at the text
// itself.
qint64 ChequeFormPage::parsedAmount() const
{
    return m_money.parseInput(m_amount->text()).value_or(0);
}

void ChequeFormPage::amountEdited()
{
    // A negative result is raised to 0 before it reaches the picker.
    if (m_picker)
        m_picker->setAmount(std::max<qint64>(0, parsedAmount()));
    if (m_validating)
        validate();
}

// Without a date the label below is left alone, so a "required" message shown by validate() stays.
void ChequeFormPage::refreshDue()
{
    m_due->setText(m_dueDate ? formatChequeDate(*m_dueDate) : QString());
    if (m_dueDate) {
        // This label serves as error line and as helper. Error text and error style are cleared
        // first, or the relative due text would appear as an error.
        setErrorText(m_dueBelow, {});
        m_dueBelow->setStyleSheet({});
        m_dueBelow->setText(chequeRelativeDueLabel(
            chequeDaysUntilDue(*m_dueDate, m_container.read(clockProvider)->now())));
        m_dueBelow->show();
    }
}

// Does not mark the form dirty; pickDueDate() does so after a real choice.
void ChequeFormPage::setDueDate(const QDateTime& due)
{
    m_dueDate = due;
    refreshDue();
    if (m_validating)
        validate();
}

bool ChequeFormPage::validate()
{
    // From the first call on, edits to the fields validate again, so messages appear and vanish
    // while the user corrects them. Before that, an untouched form shows no errors.
    m_validating = true;
    bool ok = true;
    // Records the failure before looking at the label, so a missing label cannot hide an invalid
    // value. A passed check sends an empty text, which clears the earlier message.
    const auto show = [&ok](QLabel* line, std::optional<QString> message) {
        if (message)
            ok = false;
        if (line) {
            paintErrorLine(line);
            setErrorText(line, message.value_or(QString()));
        }
    };
    show(m_partyError, m_party ? std::nullopt : std::optional(kPartyRequired));
    if (!m_party)
        ok = false;
    show(m_numberError,
         m_number->text().trimmed().isEmpty() ? std::optional(kRequired) : std::nullopt);
    show(m_bankError, m_bank->text().trimmed().isEmpty() ? std::optional(kRequired) : std::nullopt);
    // The Sayad id is optional: empty passes, but once something is typed its length has to equal
    // kSayadIdLength. With a length of 16, fifteen digits give the message.
    const QString sayad = m_sayad->text().trimmed();
    show(m_sayadError, !sayad.isEmpty() && sayad.size() != kSayadIdLength
                           ? std::optional(kSayadLength)
                           : std::nullopt);
    // With a date present, refreshDue() writes the relative due text over any earlier message in
    // the same label.
    if (!m_dueDate)
        show(m_dueBelow, kDueRequired);
    else
        refreshDue();
    const QString amount = m_amount->text().trimmed();
    std::optional<QString> amountError;
    // An empty field gives the "required" message. "0" parses to 0 and unreadable text falls back
    // to 0, so both are below 1 and give the "positive amount" message.
    if (amount.isEmpty())
        amountError = kRequired;
    else if (m_money.parseInput(amount).value_or(0) < 1)
        amountError = kAmountPositive;
    show(m_amountError, amountError);
    // Called whatever the earlier checks found, because there is no early return: the user sees
    // the messages of all the fields at once.
    if (!m_accountField->validate())
        ok = false;
    return ok;
}

QCoro::Task<> ChequeFormPage::openPartyPicker()
{
    try {
        const std::optional<Party> chosen = co_await guarded(
            this, showPartyPickerSheet(this, m_container, m_direction == ChequeDirection::payable));
        // Dismissing the sheet gives no party and leaves the form as it was, including its dirty
        // state.
        if (chosen) {
            selectParty(*chosen);
            m_record->markDirty();
        }
    } catch (...) {
        // Nothing chosen.
    }
}

QCoro::Task<> ChequeFormPage::quickAddParty()
{
    try {
        // Takes the created party through selectParty(), so it gets the same invoice picker
        // handling as one found by searching.
        const std::optional<Party> created = co_await guarded(
            this, showPartyQuickAddDialog(this, m_container, QString(),
                                          m_direction == ChequeDirection::payable));
        if (created) {
            selectParty(*created);
            m_record->markDirty();
        }
    } catch (...) {
        // The dialog shows its own failures.
    }
}

QCoro::Task<> ChequeFormPage::pickDueDate()
{
    try {
        // With no date chosen an invalid QDate is passed, which pickChequeDueDate turns into
        // today.
        const std::optional<QDate> picked =
            co_await guarded(this, pickChequeDueDate(this, *m_container.read(clockProvider),
                                                     m_dueDate ? m_dueDate->date() : QDate()));
        if (picked) {
            // The day is stored as its first moment in local time. submit() converts back with
            // toLocalTime().date(), so a pick of 21 March is sent as 21 March.
            setDueDate(picked->startOfDay());
            m_record->markDirty();
        }
    } catch (...) {
    }
}

// Rebuilds the section whenever the photo changes, because the photo decides whether a thumbnail
// and a remove button appear and how the camera button is worded.
void ChequeFormPage::renderPhoto()
{
    clearLayout(m_photoColumn);
    const OrvaneTheme& theme = currentOrvaneTheme();
    auto* slot = m_photoColumn->parentWidget();
    if (m_photo) {
        auto* thumbnail = new ChequePhotoThumbnail(
            96, QStringLiteral("تصویر پیوست‌شده‌ی چک"), slot);
        thumbnail->setObjectName(kThumbnailKey);
        thumbnail->show(m_photo->bytes);
        m_photoColumn->addWidget(thumbnail);
    }
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    // Offered only where a photo can be taken.
    if (m_container.read(cameraAvailableProvider)) {
        auto* camera = new QPushButton(
            m_photo ? QStringLiteral("عکس مجدد") : QStringLiteral("عکس‌برداری"), slot);
        camera->setObjectName(kCameraKey);
        camera->setProperty("orvaneVariant", QStringLiteral("outlined"));
        connect(camera, &QPushButton::clicked, this,
                [this] { runDetached(pickPhoto(ChequePhotoSource::camera)); });
        buttons->addWidget(camera);
    }
    auto* gallery = new QPushButton(QStringLiteral("انتخاب از گالری"), slot);
    gallery->setObjectName(kGalleryKey);
    gallery->setProperty("orvaneVariant", QStringLiteral("outlined"));
    gallery->setIcon(materialIcon(QStringLiteral("photo_library"), theme.scheme.primary, 18));
    connect(gallery, &QPushButton::clicked, this,
            [this] { runDetached(pickPhoto(ChequePhotoSource::gallery)); });
    buttons->addWidget(gallery);
    if (m_photo) {
        auto* remove = new QPushButton(QStringLiteral("حذف"), slot);
        remove->setObjectName(kRemovePhotoKey);
        remove->setProperty("orvaneVariant", QStringLiteral("text"));
        remove->setStyleSheet(QStringLiteral("color: %1;").arg(theme.scheme.error.name()));
        remove->setIcon(materialIcon(QStringLiteral("delete"), theme.scheme.error, 18));
        connect(remove, &QPushButton::clicked, this, [this] {
            m_photo.reset();
            m_record->markDirty();
            renderPhoto();
        });
        buttons->addWidget(remove);
    }
    buttons->addStretch(1);
    m_photoColumn->addLayout(buttons);
}

QCoro::Task<> ChequeFormPage::pickPhoto(ChequePhotoSource source)
{
    // A local copy, so the function object stays alive in the coroutine while its own task is
    // awaited.
    const ChequePhotoPicker pick = m_container.read(chequePhotoPickerProvider);
    try {
        const std::optional<ChequePhoto> photo = co_await guarded(this, pick(this, source));
        // Cancelling keeps the photo attached earlier.
        if (!photo)
            co_return;
        m_photo = photo;
        m_record->markDirty();
        renderPhoto();
    } catch (...) {
        // The message is skipped when no host is found for the page. The photo is assigned after
        // the await, so a failure leaves the earlier one attached.
        if (SnackBarHost* host = SnackBarHost::of(this))
            host->show({.text = kPhotoFailed});
    }
}

// Both the save button and RecordForm's callback lead here through the record. On failure the page
// stays open with its entries, its dirty state and the same idempotency key, ready for another
// try.
QCoro::Task<> ChequeFormPage::submit()
{
    if (m_record->isSaving())
        co_return;
    if (!validate())
        co_return;
    if (QWidget* focused = focusWidget())
        focused->clearFocus();
    // Set before the first suspension, so a second submit during the request stops at the
    // isSaving() check above.
    m_record->setSaving(true);
    NewCheque cheque;
    // m_account, m_dueDate and m_party are dereferenced without a test here and below; the
    // validate() call above is what guarantees they are set.
    cheque.accountId = m_account->id;
    cheque.amount = parsedAmount();
    cheque.bankName = m_bank->text().trimmed();
    cheque.chequeNumber = m_number->text().trimmed();
    cheque.direction = m_direction;
    cheque.dueDate = m_dueDate->toLocalTime().date();
    cheque.idempotencyKey = m_idempotencyKey;
    cheque.allocations = m_allocations;
    cheque.partyId = m_party->id;
    cheque.photo = m_photo;
    const QString sayad = m_sayad->text().trimmed();
    // An empty id is sent as absent, not as an empty string.
    cheque.sayadId = sayad.isEmpty() ? std::nullopt : std::optional(sayad);
    // Looked up once before the await and reused for the success and the failure message.
    SnackBarHost* host = SnackBarHost::of(this);
    try {
        co_await guarded(this, m_container.read(chequeFormControllerProvider.notifier())
                                   .registerCheque(std::move(cheque)));
        if (host)
            host->show({.text = QStringLiteral("چک ثبت شد.")});
        // Dirty and saving are both cleared before pop(), so the leaving guard finds no unsaved
        // changes on the way out.
        m_record->setDirty(false);
        m_record->setSaving(false);
        m_container.read(routerProvider)->pop();
        co_return;
    } catch (const TreasuryException& error) {
        if (host)
            host->show({.text = error.message()});
    } catch (...) {
    }
    // Reached after a failure, since success returns earlier. It makes the form usable again;
    // without it the isSaving() check would refuse any retry.
    m_record->setSaving(false);
}

} // namespace orvane
