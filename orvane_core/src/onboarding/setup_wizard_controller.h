#pragma once

// What the setup wizard holds and what its buttons do. Every user chooses the app view; a user
// who may set the business up also answers the business, sales and treasury steps, and the
// answers go to the server in one request, then the welcome is marked completed.

#include "accounting/models/business_category.h"
#include "formatting/currency_unit.h"
#include "formatting/money_format.h"
#include "onboarding/models/business_setup.h"
#include "platform/providers/providers.h"
#include "preferences/models/app_view.h"
#include "treasury/models/treasury_account.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <optional>
#include <vector>

namespace orvane {

enum class SetupStep { welcome, business, sales, treasury };

struct SetupWizardState
{
    int stepIndex = 0;
    bool saving = false;
    std::optional<QString> errorMessage;
    std::optional<AppView> chosenAppView;
    std::optional<BusinessCategory> chosenCategory;
    // Tells the chip for no category apart from no choice at all.
    bool categoryChosen = false;
    std::optional<CurrencyUnit> currencyDisplayUnit;
    std::optional<bool> vatEnabled;
    std::optional<bool> allowNegativeStock;
    bool prefilled = false;
    QString sellerName;
    QString vatRate;
    std::vector<NewTreasuryAccount> newAccounts;

    friend bool operator==(const SetupWizardState&, const SetupWizardState&) = default;
};

// The new-account form: its field messages and the account it gives.
QString newAccountNameLabel(TreasuryAccountType type);
std::optional<QString> newAccountNameError(const QString& name);
// Only a bank account needs a bank name.
std::optional<QString> newAccountBankError(TreasuryAccountType type, const QString& bankName);
// The trimmed texts; the bank name only for a bank; the balance typed in the display unit, kept
// only when it comes to at least one rial. Nothing while a field has an error.
std::optional<NewTreasuryAccount> newAccountFrom(TreasuryAccountType type, const QString& name,
                                                 const QString& bankName,
                                                 const QString& balanceText,
                                                 const MoneyFormatter& formatter);
// "بدون موجودی اولیه", or "موجودی: " with the balance and the unit's label.
QString newAccountSubtitle(const NewTreasuryAccount& account, const MoneyFormatter& formatter);

// Lives as long as the wizard's page: the setup defaults are read while it lives and let go
// with it, and one idempotency key serves every finish of the visit, so a finish repeated after
// a failed preferences update is recognised by the server and creates no account twice.
class SetupWizardController : public QObject
{
    Q_OBJECT

public:
    static inline const QString kVatRateMessage =
        QStringLiteral("نرخ مالیات باید عددی بین ۰ تا ۱۰۰ باشد.");

    explicit SetupWizardController(ProviderContainer& container, QObject* parent = nullptr);
    ~SetupWizardController() override;

    const SetupWizardState& state() const { return m_state; }
    // Loaded preferences that grant "setup.manage"; nobody while they are not loaded.
    bool isSetupUser() const;
    // Every step for a setup user, the welcome alone for anyone else.
    std::vector<SetupStep> steps() const;
    int stepCount() const { return int(steps().size()); }
    // The index clamped to the steps there are.
    int stepIndex() const;
    SetupStep step() const { return steps()[std::size_t(stepIndex())]; }
    bool isLastStep() const { return stepIndex() == stepCount() - 1; }
    // "شروع کار  ·  قدم 2 از 4".
    QString title() const;
    double progress() const { return double(stepIndex() + 1) / stepCount(); }
    // "خوش آمدید به " and the active business's name, or "خوش آمدید".
    QString welcomeTitle() const;

    // The defaults read for a setup user; loading for anyone else.
    const AsyncValue<BusinessSetupData>& defaults() const { return m_defaults; }
    bool defaultsAvailable() const { return m_defaults.hasValue(); }
    // A step after the welcome waits behind the data gate until the defaults are there.
    bool showsDataGate() const { return step() != SetupStep::welcome && !defaultsAvailable(); }
    bool nextEnabled() const;

    AppView shownAppView() const { return m_state.chosenAppView.value_or(AppView::business); }
    CurrencyUnit shownCurrencyUnit() const
    {
        return m_state.currencyDisplayUnit.value_or(CurrencyUnit::toman);
    }
    bool vatShownOn() const { return m_state.vatEnabled.value_or(true); }
    bool negativeStockShownOn() const { return m_state.allowNegativeStock.value_or(true); }
    // The business's display unit now, for the balances of the new accounts.
    MoneyFormatter moneyFormatter() const;

    std::optional<QString> validateStep() const;
    // The answers as they stand.
    BusinessSetupSubmission submission() const;
    const QString& idempotencyKey() const { return m_idempotencyKey; }

    void chooseAppView(AppView view);
    // Nothing is the chip for no category; a choice can be changed, never undone.
    void chooseCategory(std::optional<BusinessCategory> category);
    void setSellerName(const QString& text);
    void setVatRateText(const QString& text);
    void setVatEnabled(bool enabled);
    void setCurrencyUnit(CurrencyUnit unit);
    void setAllowNegativeStock(bool allowed);
    void addAccount(NewTreasuryAccount account);
    void removeAccount(int index);

    void next();
    void back();
    // Ignored while saving. A failure of the setup or the preferences update shows its message
    // and leaves the answers in place; a failed quiet refresh does not stop it.
    QCoro::Task<> finish(bool skip);
    // The welcome completed on this device only; nothing is sent.
    void continueWithoutSaving();
    // Reads the defaults again after a failed read.
    void retryDefaults();

signals:
    void changed();
    // Done here: the page goes to "/home" in place of the wizard.
    void leave();

private:
    void sync();
    void follow();
    void update(const std::function<void(SetupWizardState&)>& change);
    void failFinish(const QString& message);
    void refreshBusinessData();

    ProviderContainer& m_container;
    SetupWizardState m_state;
    AsyncValue<BusinessSetupData> m_defaults;
    QString m_idempotencyKey;
    // The server took this visit's setup (or its skip).
    bool m_setupApplied = false;
    Subscription m_session;
    Subscription m_preferences;
    Subscription m_money;
    Subscription m_setupData;
};

} // namespace orvane
