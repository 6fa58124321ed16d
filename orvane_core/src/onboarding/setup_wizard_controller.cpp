/*
 * Runs a wizard that gathers answers in one state value and submits them at the end. The setters
 * and step buttons change a copy through update(), which calls sync() only when something differs;
 * sync() fills in derived values and emits changed. follow() keeps a subscription to the defaults
 * while the user may set the business up. On the last step next() starts finish(), which sends the
 * setup first and the preferences second, then refreshes dependent data and emits leave. The
 * saving flag keeps a second finish from starting meanwhile.
 */
#include "onboarding/setup_wizard_controller.h"

#include "accounting/accounting_providers.h"
#include "accounting/chart_of_accounts_controller.h"
#include "api/connection_status.h"
#include "api/idempotency.h"
#include "auth/auth_controller.h"
#include "auth/auth_providers.h"
#include "auth/auth_state.h"
#include "formatting/formatting_providers.h"
#include "formatting/rate_format.h"
#include "foundation/dashboard_refresher.h"
#include "foundation/foundation_providers.h"
#include "invoicing/invoicing_providers.h"
#include "invoicing/models/accounting_settings.h"
#include "onboarding/business_setup_repository.h"
#include "onboarding/onboarding_providers.h"
#include "platform/async/guarded.h"
#include "platform/ui/detached.h"
#include "preferences/onboarding_exception.h"
#include "preferences/preferences_providers.h"
#include "preferences/user_preferences_controller.h"
#include "preferences/user_preferences_state.h"

#include <algorithm>

namespace orvane {

namespace {

// Work started for whoever comes next; its failures are its own business.
QCoro::Task<> quietly(QCoro::Task<> task)
{
    // Any exception ends here, so the awaiting caller carries on as if the task had succeeded.
    try {
        co_await std::move(task);
    } catch (...) {
    }
}

bool validRate(const std::optional<double>& rate)
{
    // Both ends are included, so 0 and 100 pass. Text that gave no number fails, and so does NaN,
    // because its comparisons are false.
    return rate && *rate >= 0 && *rate <= 100;
}

} // namespace

QString newAccountNameLabel(TreasuryAccountType type)
{
    return type == TreasuryAccountType::bank ? QStringLiteral("نام حساب (مثلاً «بانک ملت — جاری»)")
                                             : QStringLiteral("نام صندوق");
}

std::optional<QString> newAccountNameError(const QString& name)
{
    if (name.trimmed().isEmpty())
        return QStringLiteral("نام الزامی است.");
    return std::nullopt;
}

std::optional<QString> newAccountBankError(TreasuryAccountType type, const QString& bankName)
{
    if (type == TreasuryAccountType::bank && bankName.trimmed().isEmpty())
        return QStringLiteral("نام بانک الزامی است.");
    return std::nullopt;
}

std::optional<NewTreasuryAccount> newAccountFrom(TreasuryAccountType type, const QString& name,
                                                 const QString& bankName,
                                                 const QString& balanceText,
                                                 const MoneyFormatter& formatter)
{
    if (newAccountNameError(name) || newAccountBankError(type, bankName))
        return std::nullopt;
    NewTreasuryAccount account;
    account.type = type;
    account.name = name.trimmed();
    if (type == TreasuryAccountType::bank)
        account.bankName = bankName.trimmed();
    // A balance that cannot be parsed does not reject the account: like 0 or a negative amount it
    // leaves openingBalance unset, and newAccountSubtitle then says there is none.
    const std::optional<qint64> balance = formatter.parseInput(balanceText);
    if (balance && *balance >= 1)
        account.openingBalance = *balance;
    return account;
}

QString newAccountSubtitle(const NewTreasuryAccount& account, const MoneyFormatter& formatter)
{
    if (!account.openingBalance)
        return QStringLiteral("بدون موجودی اولیه");
    return QStringLiteral("موجودی: ") + formatter.format(*account.openingBalance) + u' ' +
           currencyUnitLabel(formatter.unit());
}

SetupWizardController::SetupWizardController(ProviderContainer& container, QObject* parent)
    : QObject(parent), m_container(container), m_idempotencyKey(newIdempotencyKey())
{
    // A session change also runs follow(), whose sync() emits changed, so a listening page can
    // read welcomeTitle() again.
    m_session =
        m_container.listen(authControllerProvider, [this](const auto&, const auto&) { follow(); });
    m_preferences = m_container.listen(userPreferencesControllerProvider,
                                       [this](const auto&, const auto&) { follow(); });
    m_money = m_container.listen(moneyFormatterProvider,
                                 [this](const auto&, const auto&) { emit changed(); });
    // Sets up the first state without waiting for a change: the subscription to the defaults, the
    // chosen view and the step.
    follow();
}

SetupWizardController::~SetupWizardController() = default;

bool SetupWizardController::isSetupUser() const
{
    const UserPreferencesState preferences = m_container.read(userPreferencesControllerProvider);
    const auto* loaded = std::get_if<UserPreferencesLoaded>(&preferences);
    return loaded && loaded->preferences.can(permissions::kSetupManage);
}

std::vector<SetupStep> SetupWizardController::steps() const
{
    if (!isSetupUser())
        return {SetupStep::welcome};
    // step() looks its position up in this list, so the order here is the order of the wizard.
    return {SetupStep::welcome, SetupStep::business, SetupStep::sales, SetupStep::treasury};
}

int SetupWizardController::stepIndex() const
{
    // steps() holds at least the welcome, so the upper bound is never below 0, which std::clamp
    // requires.
    return std::clamp(m_state.stepIndex, 0, stepCount() - 1);
}

QString SetupWizardController::title() const
{
    return QStringLiteral("شروع کار  ·  قدم ") + QString::number(stepIndex() + 1) +
           QStringLiteral(" از ") + QString::number(stepCount());
}

QString SetupWizardController::welcomeTitle() const
{
    const AuthState session = m_container.read(authControllerProvider);
    if (const auto* signedIn = std::get_if<AuthAuthenticated>(&session)) {
        // Without an active tenant id, or with one that is not in the list, the plain greeting
        // below is used.
        for (const Tenant& tenant : signedIn->tenants)
            if (signedIn->activeTenantId && tenant.id == *signedIn->activeTenantId)
                return QStringLiteral("خوش آمدید به ") + tenant.name;
    }
    return QStringLiteral("خوش آمدید");
}

bool SetupWizardController::nextEnabled() const
{
    // The welcome takes nothing from the defaults, so a slow or failed read does not hold it up.
    return !m_state.saving && (step() == SetupStep::welcome || defaultsAvailable());
}

MoneyFormatter SetupWizardController::moneyFormatter() const
{
    return m_container.read(moneyFormatterProvider);
}

std::optional<QString> SetupWizardController::validateStep() const
{
    // An undecided VAT switch counts as on, which matches submission(): the rate is checked in the
    // same cases in which it is sent.
    if (step() != SetupStep::sales || !vatShownOn())
        return std::nullopt;
    if (!validRate(parseDecimal(m_state.vatRate)))
        return kVatRateMessage;
    return std::nullopt;
}

BusinessSetupSubmission SetupWizardController::submission() const
{
    BusinessSetupSubmission answers;
    // The chips show only over a chart not built yet; a choice made before a later read said
    // otherwise is not sent.
    const bool chipsShown = defaultsAvailable() && !m_defaults.value().chartSeeded;
    if (m_state.categoryChosen && chipsShown)
        answers.businessCategory = m_state.chosenCategory;
    const QString seller = m_state.sellerName.trimmed();
    // A name of only spaces stays unset instead of becoming an empty string.
    if (!seller.isEmpty())
        answers.sellerName = seller;
    answers.vatEnabled = m_state.vatEnabled;
    // An empty optional compares unequal to false, so the rate goes along when VAT is on or
    // undecided and is left out only when it is off.
    if (m_state.vatEnabled != false)
        answers.vatRatePercent = parseDecimal(m_state.vatRate);
    answers.currencyDisplayUnit = m_state.currencyDisplayUnit;
    answers.allowNegativeStock = m_state.allowNegativeStock;
    answers.newTreasuryAccounts = m_state.newAccounts;
    return answers;
}

void SetupWizardController::update(const std::function<void(SetupWizardState&)>& change)
{
    // Working on a copy allows the comparison below: typing the same text or choosing the same
    // view again emits nothing. The change runs before this method returns, which is why callers
    // may capture their arguments by reference.
    SetupWizardState next = m_state;
    change(next);
    if (next == m_state)
        return;
    m_state = std::move(next);
    sync();
}

void SetupWizardController::chooseAppView(AppView view)
{
    update([view](SetupWizardState& s) { s.chosenAppView = view; });
}

void SetupWizardController::chooseCategory(std::optional<BusinessCategory> category)
{
    update([category](SetupWizardState& s) {
        s.chosenCategory = category;
        s.categoryChosen = true;
    });
}

void SetupWizardController::setSellerName(const QString& text)
{
    update([&text](SetupWizardState& s) { s.sellerName = text; });
}

void SetupWizardController::setVatRateText(const QString& text)
{
    update([&text](SetupWizardState& s) { s.vatRate = text; });
}

void SetupWizardController::setVatEnabled(bool enabled)
{
    update([enabled](SetupWizardState& s) { s.vatEnabled = enabled; });
}

void SetupWizardController::setCurrencyUnit(CurrencyUnit unit)
{
    update([unit](SetupWizardState& s) { s.currencyDisplayUnit = unit; });
}

void SetupWizardController::setAllowNegativeStock(bool allowed)
{
    update([allowed](SetupWizardState& s) { s.allowNegativeStock = allowed; });
}

void SetupWizardController::addAccount(NewTreasuryAccount account)
{
    update([&account](SetupWizardState& s) { s.newAccounts.push_back(std::move(account)); });
}

void SetupWizardController::removeAccount(int index)
{
    update([index](SetupWizardState& s) {
        // An index outside the list removes nothing; the state then compares equal and nothing is
        // emitted.
        if (index >= 0 && index < int(s.newAccounts.size()))
            s.newAccounts.erase(s.newAccounts.begin() + index);
    });
}

void SetupWizardController::next()
{
    // Guards the call itself and not just the button: nothing happens while saving or, after the
    // welcome, before the defaults are there.
    if (!nextEnabled())
        return;
    if (std::optional<QString> message = validateStep()) {
        update([&message](SetupWizardState& s) { s.errorMessage = std::move(message); });
        return;
    }
    // A user without the setup permission has one step, so index 0 is already the last and the
    // first press finishes.
    if (isLastStep()) {
        runDetached(finish(false));
        return;
    }
    // Starts from the clamped index, and the last step has been dealt with above, so the increment
    // stays in range: with four steps, 2 becomes 3 and 3 never gets here.
    const int index = stepIndex();
    update([index](SetupWizardState& s) {
        s.errorMessage.reset();
        s.stepIndex = index + 1;
    });
}

void SetupWizardController::back()
{
    // Moving during a finish would make its error message appear on a different step.
    if (m_state.saving)
        return;
    const int index = stepIndex();
    update([index](SetupWizardState& s) {
        s.errorMessage.reset();
        s.stepIndex = std::max(0, index - 1);
    });
}

QCoro::Task<> SetupWizardController::finish(bool skip)
{
    if (m_state.saving)
        co_return;
    // Set before the first co_await, so another call that arrives while this one is suspended
    // returns at once.
    update([](SetupWizardState& s) {
        s.saving = true;
        s.errorMessage.reset();
    });
    UserPreferencesController& preferences =
        m_container.read(userPreferencesControllerProvider.notifier());
    try {
        // Skipping after this visit's setup went through has nothing left to skip, and its
        // other body could not travel under the key the setup used.
        if (isSetupUser() && !(skip && m_setupApplied)) {
            // If the setup succeeds and the preferences update then fails, another finish(false)
            // sends the setup again under the same key, while finish(true) goes straight to the
            // preferences.
            const std::shared_ptr<BusinessSetupRepository> setup =
                m_container.read(businessSetupRepositoryProvider);
            auto applying = setup->apply(skip ? BusinessSetupSubmission::skipping() : submission(),
                                         m_idempotencyKey);
            co_await guarded(this, std::move(applying));
            // Reached only when apply did not throw. After a failed setup it keeps its earlier
            // value, so a first setup that failed can still be skipped.
            m_setupApplied = true;
        }
        // Comes after the setup, so a setup that fails does not mark the welcome completed.
        PreferencesUpdate changes;
        changes.appView = m_state.chosenAppView;
        changes.welcomeCompleted = true;
        co_await guarded(this, preferences.update(std::move(changes)));
    } catch (const OnboardingException& failure) {
        failFinish(failure.message());
        co_return;
    } catch (...) {
        // Other exceptions may carry no text meant for the user, so a generic one is shown.
        // Without this handler saving would stay true and next(), back() and finish() would go on
        // doing nothing.
        failFinish(genericFallbackText());
        co_return;
    }
    // The update's answer already holds the welcome; a refresh that fails changes nothing.
    co_await guarded(this, quietly(preferences.refreshQuietly()));
    // saving is left true on success, which keeps next(), back() and finish() shut until the page
    // is gone.
    refreshBusinessData();
    emit leave();
}

void SetupWizardController::failFinish(const QString& message)
{
    // Clearing saving is what lets the user try again from the same step.
    update([&message](SetupWizardState& s) {
        s.saving = false;
        s.errorMessage = message;
    });
}

void SetupWizardController::refreshBusinessData()
{
    // This runs after every successful finish, including one by a user without the setup
    // permission, for whom only the preferences were sent.
    m_container.invalidate(businessSetupDataProvider);
    m_container.invalidate(currencyUnitProvider);
    m_container.invalidate(accountingSettingsProvider);
    // Lists nobody holds load afresh when first used; only the live ones need a reload.
    if (m_container.exists(chartOfAccountsControllerProvider))
        runDetached(
            quietly(m_container.read(chartOfAccountsControllerProvider.notifier()).reload()));
    // The new accounts and their opening balances moved money like any other write: the
    // treasury list, the balance summary and the dashboard's figures follow.
    m_container.read(dashboardRefresherProvider)->afterMoneyMovement();
}

void SetupWizardController::continueWithoutSaving()
{
    // Does not go through finish(), so the answers are dropped and no business data is refreshed.
    m_container.read(userPreferencesControllerProvider.notifier()).completeWelcomeLocally();
    emit leave();
}

void SetupWizardController::retryDefaults()
{
    m_container.invalidate(businessSetupDataProvider);
}

// The session or the preferences changed: the defaults are read only for a setup user.
void SetupWizardController::follow()
{
    // The isActive tests keep repeated notifications from subscribing twice. When the user's
    // permission has not changed, neither branch runs and only sync() follows.
    if (isSetupUser() && !m_setupData.isActive()) {
        m_setupData = m_container.listen(
            businessSetupDataProvider,
            [this](const auto&, const AsyncValue<BusinessSetupData>& next) {
                // Each result replaces m_defaults, but sync() fills the fields from the first one
                // that has a value, so a later read does not overwrite what the user typed.
                m_defaults = next;
                sync();
            },
            FireImmediately::yes);
    } else if (!isSetupUser() && m_setupData.isActive()) {
        // Resetting the defaults along with the subscription makes defaultsAvailable() false
        // again. prefilled is left alone, so regaining the permission does not refill the fields.
        m_setupData = Subscription();
        m_defaults = AsyncValue<BusinessSetupData>();
    }
    sync();
}

// What the page works out on each build: the view from the preferences until one is chosen,
// the step in range, and the fields filled once from the first defaults read.
void SetupWizardController::sync()
{
    // Once a view is held, later preference changes no longer move it. The state is written
    // directly here because update() would call back into this method.
    if (!m_state.chosenAppView) {
        const UserPreferencesState preferences =
            m_container.read(userPreferencesControllerProvider);
        if (const auto* loaded = std::get_if<UserPreferencesLoaded>(&preferences))
            m_state.chosenAppView = loaded->preferences.appView;
    }
    // Stores the clamped index, so a lost step is not returned to: when the setup permission goes
    // away, 3 becomes 0, and it stays 0 if the permission comes back.
    m_state.stepIndex = stepIndex();
    if (!m_state.prefilled && defaultsAvailable()) {
        const BusinessSetupData& data = m_defaults.value();
        m_state.prefilled = true;
        m_state.sellerName = data.sellerName.value_or(QString());
        // Kept as text so that unfinished typing can be held; validateStep() and submission()
        // parse it when they need the number.
        m_state.vatRate = formatRate(data.vatRatePercent);
        m_state.vatEnabled = data.vatEnabled;
        m_state.currencyDisplayUnit = data.currencyDisplayUnit;
        m_state.allowNegativeStock = data.allowNegativeStock;
    }
    // Emitted even when nothing above changed, because m_defaults lies outside m_state and may be
    // what changed.
    emit changed();
}

} // namespace orvane
