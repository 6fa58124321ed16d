/*
 * Builds and saves one form that serves three modes: a new top-level account, a child of a given
 * account, and an edit. The mode is fixed at construction and decides the level, the texts, the
 * extra field (a type picker or an active switch) and the controller call. m_account is the parent
 * in createChild, the edited account in edit and empty in createRoot, so check the mode before
 * dereferencing it. submit() validates, marks the form as saving and starts save() detached;
 * success leaves the page, failure reopens the form.
 */
#include "features/accounting/account_form_page.h"

#include "accounting/accounting_providers.h"
#include "accounting/chart_of_accounts_controller.h"
#include "accounting/chart_of_accounts_exception.h"
#include "api/connection_status.h"
#include "features/accounting/accounting_page_parts.h"
#include "platform/async/guarded.h"
#include "platform/router/router.h"
#include "platform/ui/detached.h"
#include "preferences/last_choice_store.h"
#include "preferences/preferences_providers.h"
#include "widgets/form_parts.h"
#include "widgets/kit/bare_layout.h"
#include "widgets/kit/record_form.h"
#include "widgets/material_icons.h"
#include "widgets/orvane_drop_down.h"
#include "widgets/orvane_sub_page_app_bar.h"
#include "widgets/responsive_layout.h"
#include "widgets/router_entry.h"
#include "widgets/switch_row.h"
#include "widgets/theme_application.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvane {
namespace {

// This order is also the order of the drop-down's items. The picker's index is used directly as an
// index into this array, so items must be added from it one for one.
const AccountType kOfferedTypes[] = {AccountType::asset, AccountType::liability,
                                     AccountType::equity, AccountType::revenue,
                                     AccountType::expense};

// Held as UTF-8 bytes and turned into QString where the placeholders are set.
struct LevelHints
{
    const char* code;
    const char* name;
};

std::optional<LevelHints> hintsOf(AccountLevel level)
{
    // The sample code gains one part for each level down: 1 for a group, 1-1 for a general
    // account, up to 1-1-1-1 for a detail account. An unknown level has no hints and leaves the
    // placeholders empty.
    switch (level) {
    case AccountLevel::group:
        return LevelHints{"مثلاً 1", "مثلاً دارایی‌ها"};
    case AccountLevel::general:
        return LevelHints{"مثلاً 1-1", "مثلاً دارایی‌های جاری"};
    case AccountLevel::sub:
        return LevelHints{"مثلاً 1-1-1", "مثلاً صندوق و بانک"};
    case AccountLevel::detail:
        return LevelHints{"مثلاً 1-1-1-1", "مثلاً بانک ملت"};
    case AccountLevel::unknown:
        break;
    }
    return std::nullopt;
}

// A text passed only when it differs from the stored one, exactly as typed.
std::optional<QString> changedText(const QString& typed, const QString& stored)
{
    // Nothing means "leave as stored". The comparison is exact, so a space added at the end counts
    // as a change, and a text that was emptied comes back as an empty string, not as nothing.
    if (typed == stored)
        return std::nullopt;
    return typed;
}

} // namespace

AccountFormPage::AccountFormPage(ProviderContainer& container, QWidget* parent)
    : AccountFormPage(container, AccountFormMode::createRoot, std::nullopt, parent)
{
}

// A named factory, because a child and an edit take the same arguments and constructors could not
// tell them apart.
AccountFormPage* AccountFormPage::createChild(ProviderContainer& container, Account parentAccount,
                                              QWidget* parent)
{
    return new AccountFormPage(container, AccountFormMode::createChild, std::move(parentAccount),
                               parent);
}

AccountFormPage* AccountFormPage::edit(ProviderContainer& container, Account account,
                                       QWidget* parent)
{
    return new AccountFormPage(container, AccountFormMode::edit, std::move(account), parent);
}

AccountFormPage::AccountFormPage(ProviderContainer& container, AccountFormMode mode,
                                 std::optional<Account> account, QWidget* parent)
    : QWidget(parent), m_container(container), m_mode(mode), m_account(std::move(account))
{
    if (m_mode == AccountFormMode::createRoot) {
        // The type of the last top-level account created here, by its member name.
        const auto stored = m_container.read(lastChoiceStoreProvider)->read(kLastTypeKey);
        // A missing text, or one that matches none of the offered types, selects nothing here. The
        // user then has to choose, as validate() demands a type in this mode.
        for (const AccountType type : kOfferedTypes)
            if (stored && *stored == toWire(type))
                m_type = type;
    }
    // Runs after the stored type is restored, since the drop-down takes its first selection from
    // m_type.
    build();
}

AccountLevel AccountFormPage::level() const
{
    // A new child's level is derived from its parent's, while an edited account keeps its own
    // level.
    switch (m_mode) {
    case AccountFormMode::createRoot:
        return AccountLevel::group;
    case AccountFormMode::createChild:
        return levelForNewAccount(m_account->level);
    case AccountFormMode::edit:
        break;
    }
    return m_account->level;
}

void AccountFormPage::build()
{
    auto* column = bareColumn(this, 0);
    const QString title = m_mode == AccountFormMode::createRoot ? QStringLiteral("گروه جدید")
                          : m_mode == AccountFormMode::createChild ? QStringLiteral("حساب جدید")
                                                                   : QStringLiteral("ویرایش حساب");
    column->addWidget(new OrvaneSubPageAppBar(title, m_container.read(routerProvider).get(), this));

    m_form = new RecordForm(this, [this] { submit(); });
    auto* inside = new QWidget;
    auto* form = new QVBoxLayout(inside);
    form->setSpacing(12);

    const QString levelLabel = accountLevelLabel(level());
    QString context;
    if (m_mode == AccountFormMode::createRoot)
        context =
            QStringLiteral("شما در حال ساخت یک حساب «") + levelLabel +
            QStringLiteral("» (سطح‌بالا) هستید. فقط حساب‌های "
                           "«تفصیلی» می‌توانند تراکنش بپذیرند.");
    else if (m_mode == AccountFormMode::createChild)
        context = QStringLiteral("این زیرمجموعه‌ی «") + m_account->name +
                  QStringLiteral("» خواهد بود و سطح آن «") + levelLabel +
                  QStringLiteral("» است. فقط حساب‌های «تفصیلی» "
                                 "می‌توانند تراکنش بپذیرند.");
    else
        context = QStringLiteral("این حساب در سطح «") + levelLabel +
                  QStringLiteral("» قرار دارد. فقط حساب‌های «تفصیلی» "
                                 "می‌توانند تراکنش بپذیرند.");
    auto* contextRow = new QWidget(inside);
    contextRow->setObjectName(kContextKey);
    auto* contextLayout = bareRow(contextRow);
    contextLayout->addWidget(materialIconLabel(QStringLiteral("info_outline"),
                                               currentOrvaneTheme().scheme.primary, 20, contextRow),
                             0, Qt::AlignTop);
    auto* contextText = new QLabel(context, contextRow);
    contextText->setWordWrap(true);
    contextLayout->addWidget(contextText, 1);
    form->addWidget(contextRow);

    if (m_mode == AccountFormMode::createRoot) {
        m_typeField = new OrvaneDropDown(inside);
        m_typeField->setObjectName(kTypeKey);
        for (const AccountType type : kOfferedTypes)
            m_typeField->addItem(accountTypeLabel(type), QVariant::fromValue(int(type)));
        // -1 is QComboBox's "no selection", kept when no type was restored.
        int current = -1;
        for (int i = 0; i < int(std::size(kOfferedTypes)); ++i)
            if (m_type == kOfferedTypes[i])
                current = i;
        m_typeField->setCurrentIndex(current);
        // activated is emitted for the user's choice and not for setCurrentIndex(), so the
        // preselection above does not mark the form as changed.
        connect(m_typeField, &QComboBox::activated, this, [this](int index) {
            m_type = kOfferedTypes[index];
            markChanged();
        });
        // The error line is registered under the same key that validate() uses to show its
        // message; the two must match.
        form->addWidget(captionedField(QStringLiteral("نوع"), m_typeField,
                                       {m_errors.add(kTypeKey, errorKey(kTypeKey))}));
    }

    const std::optional<LevelHints> hints = hintsOf(level());
    m_code = new QLineEdit(inside);
    m_code->setObjectName(kCodeKey);
    m_name = new QLineEdit(inside);
    m_name->setObjectName(kNameKey);
    if (hints) {
        m_code->setPlaceholderText(QString::fromUtf8(hints->code));
        m_name->setPlaceholderText(QString::fromUtf8(hints->name));
    }
    form->addWidget(new ResponsiveFieldRow(
        {captionedField(QStringLiteral("کد"), m_code, {m_errors.add(kCodeKey, errorKey(kCodeKey))}),
         captionedField(QStringLiteral("نام"), m_name,
                        {m_errors.add(kNameKey, errorKey(kNameKey))})}));
    m_nameEn = new QLineEdit(inside);
    m_nameEn->setObjectName(kNameEnKey);
    form->addWidget(captionedField(QStringLiteral("نام انگلیسی (اختیاری)"), m_nameEn));
    if (m_mode == AccountFormMode::edit) {
        // Filled in before the fields are watched below, so loading the stored texts does not run
        // the change callback.
        m_code->setText(m_account->code);
        m_name->setText(m_account->name);
        m_nameEn->setText(m_account->nameEn.value_or(QString()));
        m_active = new SwitchRow(QStringLiteral("فعال"), QString(), inside);
        m_active->setObjectName(kActiveKey);
        m_active->setChecked(m_account->isActive);
        form->addWidget(m_active);
    }
    // Errors are refreshed while typing only after a first attempt to save, so an untouched form
    // does not complain about fields the user has yet to reach.
    for (QLineEdit* field : {m_code, m_name, m_nameEn})
        m_form->watch(field, [this] {
            if (m_checked)
                validate();
        });

    QPushButton* save = m_form->saveButton(kSubmitKey, 0, 0);
    save->setDefault(true);
    form->addWidget(save, 0, Qt::AlignLeading);
    // The account's card stands 16 off the page's sides, as its texts have been laid out for.
    column->addWidget(
        RecordForm::framed(inside, {kListKey, kCardKey, 720, QMargins(16, 16, 16, 16), 16}), 1);

    m_form->guardLeaving(this);
    // The type picker stands first when there is one, which is only in createRoot; otherwise the
    // code field leads. The cast gives both branches of the conditional a common pointer type.
    QWidget* first = m_typeField ? static_cast<QWidget*>(m_typeField) : m_code;
    m_form->setFirstField(first);
    first->setFocus();
}

void AccountFormPage::markChanged()
{
    // The picker is not among the watched line edits, so its change is reported by hand.
    m_form->markDirty();
    if (m_checked)
        validate();
}

bool AccountFormPage::validate()
{
    bool valid = true;
    // Called for every required field without stopping at the first failure, so all messages
    // appear at once. A field that passes gets an empty text, which clears its earlier message.
    const auto check = [this, &valid](bool ok, const QString& field) {
        m_errors.show(field, ok ? QString() : AccountFormPage::kRequiredText);
        valid = valid && ok;
    };
    if (m_mode == AccountFormMode::createRoot)
        check(m_type.has_value(), kTypeKey);
    // Trimming serves the emptiness test only: a code of blanks fails, but save() sends the text
    // as typed.
    check(!m_code->text().trimmed().isEmpty(), kCodeKey);
    check(!m_name->text().trimmed().isEmpty(), kNameKey);
    return valid;
}

void AccountFormPage::submit()
{
    // A second submit during a running save is dropped, which keeps one account from being created
    // twice.
    if (m_form->isSaving())
        return;
    // Set even when validation fails, because from then on each edit has to refresh the messages.
    m_checked = true;
    if (!validate())
        return;
    // Set before save() starts, so the check above already holds while the request is under way.
    m_form->setSaving(true);
    runDetached(save());
}

QCoro::Task<> AccountFormPage::save()
{
    // Nobody awaits this: every failure ends in a snack bar with the form kept as typed.
    QString failure;
    try {
        auto& chart = m_container.read(chartOfAccountsControllerProvider.notifier());
        // Copied before the first co_await, so the request carries the texts as they stood at
        // submit.
        const QString code = m_code->text();
        const QString name = m_name->text();
        const QString nameEn = m_nameEn->text();
        if (m_mode == AccountFormMode::edit) {
            // Passed only when the switch differs from the stored state: turning an active account
            // off gives false, leaving it alone gives nothing.
            const std::optional<bool> active = m_active->isChecked() != m_account->isActive
                                                   ? std::optional(m_active->isChecked())
                                                   : std::nullopt;
            // An account without an English name compares as an empty text, so leaving that field
            // blank sends no change, while clearing an existing name sends an empty string.
            co_await guarded(this, chart.updateAccount(
                                       m_account->id, changedText(code, m_account->code), active,
                                       changedText(name, m_account->name),
                                       changedText(nameEn, m_account->nameEn.value_or(QString()))));
        } else if (m_mode == AccountFormMode::createChild) {
            // A child is created with its parent's id and no type. An empty English name is passed
            // as absent here, unlike in an edit, where the empty text is itself the change.
            co_await guarded(
                this, chart.createAccount(code, name,
                                          nameEn.isEmpty() ? std::nullopt : std::optional(nameEn),
                                          m_account->id, std::nullopt));
        } else {
            // The reverse of the child case: no parent, but a type, which validate() has required.
            co_await guarded(
                this, chart.createAccount(code, name,
                                          nameEn.isEmpty() ? std::nullopt : std::optional(nameEn),
                                          std::nullopt, m_type));
            // Remembered only after the account was created, so a refused attempt does not alter
            // the next form's preselection.
            co_await guarded(
                this,
                m_container.read(lastChoiceStoreProvider)->write(kLastTypeKey, toWire(*m_type)));
        }
        // Saving stays set, so the guard lets the page go.
        m_container.read(routerProvider)->pop();
        // Skips the lines after the handlers, which would show a failure and clear the saving
        // flag.
        co_return;
    } catch (const ChartOfAccountsException& refused) {
        // The controller's own refusal carries a message for the user; any other exception gets
        // the general text.
        failure = refused.message();
    } catch (...) {
        failure = genericFallbackText();
    }
    showAccountingSnack(this, failure);
    // Lets submit() through again, so the user can correct the form and retry.
    m_form->setSaving(false);
}

} // namespace orvane
