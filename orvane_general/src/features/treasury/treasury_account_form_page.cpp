/*
 * Builds one form that either creates a treasury account or edits a given one, and sends the
 * result to the account list controller. The widgets are made once by buildForm(); after that
 * render() adjusts captions and visibility and renderLedgerAccounts() refills the ledger choices,
 * driven by provider subscriptions as well as by user input. submit() turns validation on, marks
 * the form as saving and starts save() as a detached task, which leaves the page on success or
 * frees the form again with a message on failure. Whether m_account holds a value decides between
 * the two modes throughout.
 */
#include "features/treasury/treasury_account_form_page.h"

#include "accounting/accounting_providers.h"
#include "accounting/chart_of_accounts_controller.h"
#include "api/connection_status.h"
#include "formatting/currency_unit.h"
#include "formatting/formatting_providers.h"
#include "formatting/thousands_separator_input_formatter.h"
#include "nav/routes.h"
#include "onboarding/switch_app_view.h"
#include "platform/async/guarded.h"
#include "platform/router/router.h"
#include "platform/ui/detached.h"
#include "platform/ui/snack_bar_host.h"
#include "preferences/preferences_providers.h"
#include "preferences/prefs_access.h"
#include "preferences/user_preferences_controller.h"
#include "treasury/treasury_account_form.h"
#include "treasury/treasury_account_list_controller.h"
#include "treasury/treasury_exception.h"
#include "treasury/treasury_providers.h"
#include "widgets/form_parts.h"
#include "widgets/kit/bare_layout.h"
#include "widgets/kit/record_form.h"
#include "widgets/material_icons.h"
#include "widgets/orvane_drop_down.h"
#include "widgets/orvane_sub_page_app_bar.h"
#include "widgets/responsive_layout.h"
#include "widgets/router_entry.h"
#include "widgets/segment_buttons.h"
#include "widgets/switch_row.h"
#include "widgets/text_input_filter.h"
#include "widgets/theme_application.h"
#include "widgets/treasury_account_picker.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <array>

namespace orvane {

namespace form = treasury_account_form;

namespace {

// One choice of the type selector. Its position in typeSegments() is also the index the selector
// reports and the index of its button, so these have to keep one order.
struct TypeSegment
{
    TreasuryAccountType type;
    QString label;
};

const std::array<TypeSegment, 2>& typeSegments()
{
    static const std::array<TypeSegment, 2> segments{{
        {TreasuryAccountType::cash, QStringLiteral("صندوق")},
        {TreasuryAccountType::bank, QStringLiteral("بانک")},
    }};
    return segments;
}

QLabel* formHelper(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setProperty("orvaneTone", QStringLiteral("variant"));
    label->setFont(currentOrvaneTheme().font(TextRole::bodySmall));
    return label;
}

} // namespace

QString TreasuryAccountFormPage::typeKey(TreasuryAccountType type)
{
    return kTypeKey + u'-' + toWire(type);
}

QString TreasuryAccountFormPage::errorKey(const QString& fieldKey)
{
    return fieldKey + QStringLiteral("-error");
}

// The order matters: the saved values are copied first because the widgets and the ledger list
// start from them, then the form object and its widgets are made, and the listeners come last
// because they fire at once and touch those widgets. Listening before buildForm() would reach null
// pointers.
TreasuryAccountFormPage::TreasuryAccountFormPage(ProviderContainer& container,
                                                 std::optional<TreasuryAccount> account,
                                                 QWidget* parent)
    : QWidget(parent), m_container(container), m_account(std::move(account))
{
    setObjectName(QStringLiteral("treasury-account-form-page"));
    if (m_account) {
        // Any type other than bank is treated as cash, so the selector has a segment to check.
        m_type = m_account->type == TreasuryAccountType::bank ? TreasuryAccountType::bank
                                                              : TreasuryAccountType::cash;
        m_ledgerAccountId = m_account->accountId;
        m_active = m_account->isActive;
    }
    auto* outer = bareColumn(this, 0);
    outer->addWidget(new OrvaneSubPageAppBar(m_account ? kEditTitle : kNewTitle,
                                             m_container.read(routerProvider).get(), this));
    m_form = new RecordForm(this, [this] { submit(); });
    auto* body = new QWidget;
    buildForm(body);
    outer->addWidget(RecordForm::framed(body, {kListKey, kCardKey, kMaxWidth}, this), 1);
    m_form->guardLeaving(this);

    m_chart = m_container.listen(
        chartOfAccountsControllerProvider,
        [this](const auto&, const auto&) { renderLedgerAccounts(); }, FireImmediately::yes);
    m_preferences = m_container.listen(
        userPreferencesControllerProvider,
        [this](const auto&, const UserPreferencesState& state) {
            m_accountingView = accountingViewIn(state);
            render();
        },
        FireImmediately::yes);
    render();
    m_form->setFirstField(m_name);
}

TreasuryAccountFormPage::~TreasuryAccountFormPage() = default;

bool TreasuryAccountFormPage::isDirty() const
{
    return m_form->isDirty();
}

bool TreasuryAccountFormPage::isSubmitting() const
{
    return m_form->isSaving();
}

// Makes the widgets for both modes and both types; what doesn't apply is hidden by render() rather
// than left out, so the other methods can use the pointers without null checks.
void TreasuryAccountFormPage::buildForm(QWidget* host)
{
    const OrvaneTheme& theme = currentOrvaneTheme();
    const MoneyFormatter money = m_container.read(moneyFormatterProvider);
    auto* column = bareColumn(host, 12);
    const auto watch = [this](QLineEdit* field) { m_form->watch(field, [this] { showErrors(); }); };

    std::vector<SegmentChoice> choices;
    for (const TypeSegment& segment : typeSegments())
        choices.push_back(
            {typeKey(segment.type), segment.label,
             materialIcon(treasuryAccountTypeIcon(segment.type), theme.scheme.primary, 18)});
    std::vector<QPushButton*> buttons;
    QWidget* types = segmentRow(
        kTypeKey, choices,
        [this](int index) {
            // The index maps back through typeSegments(): 0 gives cash, 1 gives bank. With a saved
            // account, or a press on the type already set, nothing changes and the form isn't
            // marked dirty.
            const TreasuryAccountType type = typeSegments()[std::size_t(index)].type;
            if (m_account || m_type == type)
                return;
            m_type = type;
            // A new type is a change worth asking about before leaving, as a typed name is.
            m_form->markDirty();
            render();
        },
        &buttons, host);
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        // The type of a saved account stays.
        buttons[i]->setEnabled(!m_account);
        m_typeButtons[typeSegments()[i].type] = buttons[i];
    }
    column->addWidget(types);

    m_name = new QLineEdit;
    m_name->setObjectName(kNameKey);
    m_name->setText(m_account ? m_account->name : QString());
    watch(m_name);
    auto* nameBox =
        captionedField(QString(), m_name, {m_errors.add(kNameKey, errorKey(kNameKey))}, host);
    // The box is made with an empty caption because the wording depends on the type. This takes
    // the first label found in the box, so the caption has to come ahead of the error line there.
    m_nameCaption = nameBox->findChild<QLabel*>();
    column->addWidget(nameBox);

    // The linked ledger account: chosen for a new account in the accounting view, shown locked
    // when editing.
    m_ledgerAccount = new OrvaneDropDown;
    m_ledgerAccount->setObjectName(kAccountKey);
    m_ledgerHelper = formHelper(QString(), nullptr);
    m_accountBox = captionedField(QStringLiteral("حساب حسابداری مرتبط"), m_ledgerAccount,
                                  {m_ledgerHelper}, host);
    // activated is emitted for a user's choice and not for setCurrentIndex(), so refilling the
    // list doesn't mark the form dirty. The automatic entry has no item data, so its QVariant is
    // invalid and becomes nullopt; an entry with data 42 becomes the id 42.
    connect(m_ledgerAccount, &QComboBox::activated, this, [this](int index) {
        const QVariant id = m_ledgerAccount->itemData(index);
        m_ledgerAccountId = id.isValid() ? std::optional<qint64>(id.toLongLong()) : std::nullopt;
        m_form->markDirty();
    });
    column->addWidget(m_accountBox);

    m_lockedBox = new QWidget(host);
    auto* lockedColumn = bareColumn(m_lockedBox, 4);
    lockedColumn->addWidget(fieldCaption(QStringLiteral("حساب حسابداری مرتبط"), m_lockedBox));
    auto* lockedRow = new QHBoxLayout;
    m_locked = new QLabel(m_lockedBox);
    m_locked->setObjectName(kAccountLockedKey);
    m_locked->setTextFormat(Qt::PlainText);
    lockedRow->addWidget(m_locked, 1);
    auto* lock = new QLabel(m_lockedBox);
    lock->setPixmap(
        materialIcon(QStringLiteral("lock"), theme.scheme.onSurfaceVariant, 18).pixmap(18, 18));
    lockedRow->addWidget(lock);
    lockedColumn->addLayout(lockedRow);
    lockedColumn->addWidget(
        formHelper(QStringLiteral("پس از ثبت، حساب مرتبط قابل تغییر نیست."), m_lockedBox));
    column->addWidget(m_lockedBox);

    m_openingBalance = new QLineEdit;
    m_openingBalance->setObjectName(kOpeningBalanceKey);
    m_openingBalance->setLayoutDirection(Qt::LeftToRight);
    m_openingBalance->setAlignment(Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignVCenter);
    m_openingBalance->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    installInputFilters(m_openingBalance, {thousandsSeparatorInputFormatter});
    watch(m_openingBalance);
    auto* openingRow = new QWidget;
    auto* openingLayout = bareRow(openingRow, 8);
    m_openingBalance->setParent(openingRow);
    openingLayout->addWidget(m_openingBalance, 1);
    auto* unit = new QLabel(currencyUnitLabel(money.unit()), openingRow);
    unit->setProperty("orvaneTone", QStringLiteral("variant"));
    openingLayout->addWidget(unit);
    m_openingBox = captionedField(
        QStringLiteral("موجودی فعلی (اختیاری)"), openingRow,
        {formHelper(QStringLiteral("اگر الان پول در این حساب دارید وارد کنید؛ "
                                   "به‌عنوان «آورده‌ی مالک» ثبت "
                                   "می‌شود."),
                    nullptr)},
        host);
    column->addWidget(m_openingBox);

    m_bankBox = new QWidget(host);
    auto* bankColumn = bareColumn(m_bankBox, 12);
    m_bankName = new QLineEdit;
    m_bankName->setObjectName(kBankNameKey);
    m_bankName->setText(m_account ? m_account->bankName.value_or(QString()) : QString());
    watch(m_bankName);
    m_accountNumber = leftToRightField(kAccountNumberKey, nullptr);
    m_accountNumber->setInputMethodHints(Qt::ImhDigitsOnly);
    m_accountNumber->setText(m_account ? m_account->accountNumber.value_or(QString()) : QString());
    watch(m_accountNumber);
    auto* bankRow = new ResponsiveFieldRow({}, 500, m_bankBox);
    bankRow->addWidget(captionedField(QStringLiteral("نام بانک"), m_bankName,
                                      {m_errors.add(kBankNameKey, errorKey(kBankNameKey))},
                                      bankRow));
    bankRow->addWidget(
        captionedField(QStringLiteral("شماره حساب (اختیاری)"), m_accountNumber, {}, bankRow));
    bankColumn->addWidget(bankRow);
    m_iban = leftToRightField(kIbanKey, nullptr);
    m_iban->setPlaceholderText(QStringLiteral("IR"));
    m_iban->setText(m_account ? m_account->iban.value_or(QString()) : QString());
    // Connected by hand because the text itself may have to be changed. textEdited is emitted for
    // user edits and not for setText(), so the correction below doesn't call this handler again.
    connect(m_iban, &QLineEdit::textEdited, this, [this](const QString& text) {
        // Capital letters, as the number is written.
        if (text != text.toUpper()) {
            // setText() moves the cursor to the end, so its place is read first and put back:
            // "ir12" with the cursor after "ir" becomes "IR12" with the cursor still at 2.
            // Otherwise typing in the middle would jump to the end.
            const int cursor = m_iban->cursorPosition();
            m_iban->setText(text.toUpper());
            m_iban->setCursorPosition(cursor);
        }
        m_form->markDirty();
    });
    m_form->saveOnEnter(m_iban);
    bankColumn->addWidget(
        captionedField(QStringLiteral("شماره شبا (اختیاری)"), m_iban, {}, m_bankBox));
    column->addWidget(m_bankBox);

    m_activeSwitch =
        new SwitchRow(QStringLiteral("فعال"),
                      QStringLiteral("حساب غیرفعال برای ثبت تراکنش جدید در دسترس نیست."), host);
    m_activeSwitch->setObjectName(kActiveKey);
    m_activeSwitch->setCheckable(true);
    // Set before toggled is connected, so showing the stored state is not counted as an edit.
    m_activeSwitch->setChecked(m_active);
    m_activeSwitch->setVisible(m_account.has_value());
    connect(m_activeSwitch, &SwitchRow::toggled, this, [this](bool on) {
        m_active = on;
        m_form->markDirty();
    });
    column->addWidget(m_activeSwitch);

    column->addWidget(m_form->saveButton(kSubmitKey, 120, 48), 0, Qt::AlignLeading);
}

// Rebuilds the ledger drop-down from the chart and finds the chosen entry again by id, not by row,
// because rows can move when the chart changes. Entry 0 is the automatic choice and carries no id.
void TreasuryAccountFormPage::renderLedgerAccounts()
{
    const ChartOfAccountsState chart = m_container.read(chartOfAccountsControllerProvider);
    m_eligible = form::eligibleLedgerAccounts(chart);
    const QSignalBlocker quiet(m_ledgerAccount);
    m_ledgerAccount->clear();
    m_ledgerAccount->addItem(form::kAutomaticLedgerAccount);
    int current = 0;
    for (const Account& account : m_eligible) {
        QString text = form::ledgerAccountText(account);
        m_ledgerAccount->addItem(
            m_ledgerAccount->fontMetrics().elidedText(text, Qt::ElideRight, 420), account.id);
        // The item was just added, so count() - 1 is its row. With ledger ids 11 and 12 and 12
        // chosen, the rows are 0 (automatic), 1 and 2, and current ends as 2. With nothing chosen
        // no id matches and it stays 0.
        if (m_ledgerAccountId == account.id)
            current = m_ledgerAccount->count() - 1;
    }
    m_ledgerAccount->setCurrentIndex(current);
    m_ledgerHelper->setText(form::ledgerAccountHelper(chart));
    if (m_account)
        m_locked->setText(form::lockedLedgerAccountText(chart, m_account->accountId));
}

// Brings the widgets in line with m_type, m_accountingView and m_account. It needs buildForm() to
// have run and changes no input, so bank details typed before a switch to cash are still there on
// the way back.
void TreasuryAccountFormPage::render()
{
    const bool bank = m_type == TreasuryAccountType::bank;
    for (const auto& [type, button] : m_typeButtons)
        button->setChecked(type == m_type);
    m_nameCaption->setText(bank ? QStringLiteral("نام حساب (اختیاری؛ مثلاً «جاری»)")
                                : QStringLiteral("نام صندوق"));
    // At most one of the two ledger boxes is visible: the choice needs a new account, the locked
    // text a saved one. A new account outside the accounting view shows neither.
    m_accountBox->setVisible(!m_account && m_accountingView);
    m_lockedBox->setVisible(m_account.has_value());
    m_openingBox->setVisible(!m_account);
    m_bankBox->setVisible(bank);
    showErrors();
}

// Answers whether the form may be sent, without showing anything. showErrors() applies the same
// rules to the error lines, so the two have to change together. For a bank account whose name
// passes but whose bank name requiredError() refuses, nameOk is true, bankOk is false and the
// result is false.
bool TreasuryAccountFormPage::validate()
{
    const bool bank = m_type == TreasuryAccountType::bank;
    const bool nameOk =
        !form::nameRequired(m_type, m_account.has_value()) || !form::requiredError(m_name->text());
    const bool bankOk = !bank || !form::requiredError(m_bankName->text());
    return nameOk && bankOk;
}

// Writes or clears the error lines. Until the first submit m_checking is false and both get an
// empty text, so fields not yet reached raise no complaint. Switching to cash also clears the bank
// name's message, since that field no longer counts.
void TreasuryAccountFormPage::showErrors()
{
    const bool nameRequired = form::nameRequired(m_type, m_account.has_value());
    m_errors.show(kNameKey, m_checking && nameRequired
                                ? form::requiredError(m_name->text()).value_or(QString())
                                : QString());
    m_errors.show(kBankNameKey, m_checking && m_type == TreasuryAccountType::bank
                                    ? form::requiredError(m_bankName->text()).value_or(QString())
                                    : QString());
}

void TreasuryAccountFormPage::submit()
{
    if (m_form->isSaving())
        return;
    // Set ahead of the check so the messages can appear, and left on so that later edits update
    // them.
    m_checking = true;
    if (!validate()) {
        showErrors();
        return;
    }
    // Set before the task starts, so a second submit while the first one runs is stopped by the
    // check at the top.
    m_form->setSaving(true);
    render();
    runDetached(save());
}

// Copies the fields, creates or updates, and ends in one of three ways: success leaves the page, a
// TreasuryException shows its own message, and anything else shows a general one. Both failures go
// on to the last two lines, which free the form for another try.
QCoro::Task<> TreasuryAccountFormPage::save()
{
    TreasuryAccountFormInput input;
    input.type = m_type;
    input.name = m_name->text();
    input.bankName = m_bankName->text();
    input.accountNumber = m_accountNumber->text();
    input.iban = m_iban->text();
    input.openingBalance = m_openingBalance->text();
    // Outside the accounting view the server makes the ledger account.
    input.ledgerAccountId = m_accountingView ? m_ledgerAccountId : std::nullopt;
    input.isActive = m_active;
    auto& accounts = m_container.read(treasuryAccountListControllerProvider.notifier());
    // Nobody awaits this task: every failure ends here. When the page is gone, nothing resumes.
    try {
        if (m_account)
            co_await guarded(this, accounts.update(m_account->id, form::change(input)));
        else
            co_await guarded(this, accounts.create(form::draft(
                                       input, m_container.read(moneyFormatterProvider))));
        m_form->setDirty(false);
        if (SnackBarHost* host = SnackBarHost::of(this))
            host->show(SnackBar{m_account ? form::kSaved : form::kCreated});
        // Submitting stays set, so the guard lets the page go.
        const std::shared_ptr<Router> router = m_container.read(routerProvider);
        // Goes back to the page beneath if there is one. With nothing beneath, for example when
        // the form's route was opened directly, the account list is opened instead.
        if (router->canPop())
            router->pop();
        else
            router->go(routes::kTreasuryAccounts);
        co_return;
    } catch (const TreasuryException& refused) {
        offerAccountingView(refused.message());
    } catch (...) {
        if (SnackBarHost* host = SnackBarHost::of(this))
            host->show(SnackBar{genericFallbackText()});
    }
    m_form->setSaving(false);
    render();
}

// Shows a refusal. When form::offersAccountingView() accepts the message, the bar gets a button
// that switches to the accounting view; otherwise it is plain text. Without a host nothing is
// shown.
void TreasuryAccountFormPage::offerAccountingView(const QString& message)
{
    SnackBarHost* host = SnackBarHost::of(this);
    if (!host)
        return;
    if (!form::offersAccountingView(message, m_accountingView)) {
        host->show(SnackBar{message});
        return;
    }
    // The action carries its key, so the snack bar's body is built here; it stays until closed.
    QPointer<SnackBarHost> hostOf(host);
    // The bar can outlive this page, so its callbacks capture the host and the container and not
    // this. The host is guarded by QPointer; the container is a raw pointer and has to live longer
    // than the bar.
    ProviderContainer* container = &m_container;
    SnackBar bar;
    bar.text = message;
    bar.persist = true;
    bar.content = [hostOf, container, message]() -> QWidget* {
        auto* body = new QWidget;
        auto* row = bareRow(body);
        auto* text = new QLabel(message, body);
        text->setObjectName(QStringLiteral("snack-bar-text"));
        text->setWordWrap(true);
        row->addWidget(text, 1);
        auto* go = new QPushButton(QStringLiteral("رفتن به نمای حسابداری"), body);
        go->setObjectName(kGoAccountingViewKey);
        go->setProperty("orvaneVariant", QStringLiteral("text"));
        QObject::connect(go, &QPushButton::clicked, body, [hostOf, container] {
            if (!hostOf)
                return;
            hostOf->hideCurrent();
            // The switch may report back later, so the host is checked again when its message
            // arrives and not just at the click.
            ShowMessage show = [hostOf](const QString& said) {
                if (hostOf)
                    hostOf->show(SnackBar{said});
            };
            runDetached(switchAppView(*container, AppView::accounting, std::move(show)));
        });
        row->addWidget(go);
        return body;
    };
    host->show(std::move(bar));
}

} // namespace orvane
