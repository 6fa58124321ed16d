// The setup wizard's logic against the stand-in server, signed in as the owner of a business just
// opened: the steps, the answers it sends, and what a finish leaves on the server and on screen
// when one of its requests fails.

#include "onboarding/business_setup_repository.h"
#include "onboarding/onboarding_providers.h"
#include "onboarding/setup_wizard_controller.h"
#include "platform/ui/detached.h"
#include "preferences/preferences_providers.h"
#include "preferences/user_preferences_controller.h"
#include "preferences/user_preferences_repository.h"
#include "preferences/user_preferences_state.h"
#include "support/stand_in_fixture.h"

#include <gtest/gtest.h>

#include <memory>

namespace orvane {
namespace {

using testing::driveUntil;
using testing::syncAwait;

const QString kOwnerMobile = QString::fromUtf8(standin::kNewBusinessMobile);
const QString kOwnerPassword = QString::fromUtf8(standin::kNewBusinessPassword);
const QString kBusiness = QString::fromUtf8(standin::kNewBusiness);
// Reading and sending the setup share this path, and so do reading and changing the preferences
// below. A request to fail is therefore named by its method and path together.
const std::string kSetupPath = "/api/onboarding/business-setup";
const std::string kPreferencesPath = "/api/me/preferences";

// Leaves the bank name and the opening balance unset. The form test compares whole accounts, so it
// relies on these staying empty for a cash box.
NewTreasuryAccount cashBox(const QString& name)
{
    NewTreasuryAccount account;
    account.type = TreasuryAccountType::cash;
    account.name = name;
    return account;
}

// The balance is in rials, whatever unit the user types in.
NewTreasuryAccount bank(const QString& name, const QString& bankName, qint64 balance)
{
    NewTreasuryAccount account;
    account.type = TreasuryAccountType::bank;
    account.name = name;
    account.bankName = bankName;
    account.openingBalance = balance;
    return account;
}

class SetupWizardFlowTest : public testing::StandInFixture
{
protected:
    // Signs in as `mobile` (its one business becomes active) and opens the wizard once the
    // preferences have loaded.
    void open(const QString& mobile = kOwnerMobile, const QString& password = kOwnerPassword,
              const QString& business = {})
    {
        program = startProgram();
        syncAwait(session(*program).login(mobile, password));
        // Needed just for a user with several businesses, where signing in alone leaves none
        // active.
        if (!business.isEmpty())
            syncAwait(session(*program).switchTenant(tenantNamed(*program, business)));
        ASSERT_TRUE(driveUntil([&] { return loaded(); }));
        // Built over the container, and after the preferences have loaded, since the wizard takes
        // its starting view from them. A wizard from an earlier run has to be reset before the
        // container is replaced.
        wizard = std::make_unique<SetupWizardController>(*program);
        // Counts the signals instead of setting a flag, so a test can tell one leave from two and
        // finish can compare with the count before its press.
        QObject::connect(wizard.get(), &SetupWizardController::leave, [this] { ++leaves; });
    }

    bool loaded()
    {
        return std::holds_alternative<UserPreferencesLoaded>(
            program->read(userPreferencesControllerProvider));
    }
    UserPreferences shownPreferences()
    {
        return std::get<UserPreferencesLoaded>(program->read(userPreferencesControllerProvider))
            .preferences;
    }
    // Waits for the business's current setup, from which the wizard fills its fields. The steps
    // after the welcome do not go on without it.
    void awaitDefaults()
    {
        ASSERT_TRUE(driveUntil([&] { return wizard->defaultsAvailable(); }));
    }
    // Through the steps to the last one, with the answers of a small shop.
    void answerEveryStep(std::vector<NewTreasuryAccount> accounts)
    {
        // Comes first because next is held on the business step while the defaults are missing,
        // and the answers below would then go in on the wrong step.
        awaitDefaults();
        wizard->chooseAppView(AppView::accounting);
        wizard->next();
        wizard->chooseCategory(BusinessCategory::supermarket);
        // The blanks are deliberate: the finish test expects the trimmed name on the server.
        wizard->setSellerName(QStringLiteral("  نجاری نیلوفر "));
        wizard->next();
        // Persian digits with the Persian decimal sign; it has to arrive on the server as 9.5.
        wizard->setVatRateText(QStringLiteral("۹٫۵"));
        wizard->setCurrencyUnit(CurrencyUnit::rial);
        wizard->next();
        for (NewTreasuryAccount& account : accounts)
            wizard->addAccount(std::move(account));
        // Reaching the last step shows that none of the calls to next above was refused.
        ASSERT_EQ(wizard->step(), SetupStep::treasury);
    }
    // Presses the last step's button and waits until the finish has ended one way or the other.
    void finish(bool skip = false)
    {
        // Taken before the press, so that a leave from an earlier finish cannot end this wait.
        const int before = leaves;
        // Skipping has no step button here, so the finish is started directly and left to run; the
        // wait below drives it to its end.
        if (skip)
            runDetached(wizard->finish(true));
        else
            wizard->next();
        // Both conditions are needed. After a success the wizard leaves with saving still true, so
        // waiting for saving alone would time out; after a failure saving turns false and no leave
        // comes. The press has to set saving before it returns, or the wait could end too early.
        ASSERT_TRUE(driveUntil([&] { return leaves > before || !wizard->state().saving; }));
    }

    // What the server holds now, read as another device would.
    BusinessSetupData serverSetup()
    {
        // Asks the server through the repository and does not look at the wizard's state, so it
        // shows what was really stored.
        return syncAwait(program->read(businessSetupRepositoryProvider)->getSetup());
    }
    UserPreferences serverPreferences()
    {
        return syncAwait(program->read(userPreferencesRepositoryProvider)->getPreferences());
    }
    // Keeps the server's order and any repeats, so comparing with the typed names also catches an
    // account created twice.
    std::vector<QString> serverAccountNames()
    {
        std::vector<QString> names;
        for (const TreasuryAccount& account : serverSetup().treasuryAccounts)
            names.push_back(account.name);
        return names;
    }

    std::unique_ptr<ProviderContainer> program;
    std::unique_ptr<SetupWizardController> wizard;
    int leaves = 0;

    void TearDown() override
    {
        // The wizard goes first, as it was built over the container destroyed after it.
        wizard.reset();
        program.reset();
    }
};

// Opens the wizard as an owner, checks the fields filled from the server, and walks forwards and
// back through the steps.
TEST_F(SetupWizardFlowTest, ASetupUserGoesThroughFourStepsFilledFromTheDefaults)
{
    open();
    EXPECT_TRUE(wizard->isSetupUser());
    EXPECT_EQ(wizard->title(), QStringLiteral("شروع کار  ·  قدم 1 از 4"));
    EXPECT_EQ(wizard->welcomeTitle(), QStringLiteral("خوش آمدید به ") + kBusiness);
    EXPECT_TRUE(wizard->nextEnabled()) << "the welcome does not wait for the defaults";
    awaitDefaults();
    const SetupWizardState& state = wizard->state();
    EXPECT_TRUE(state.prefilled);
    // The rate is held as the text in the field, not as a number, so it can also hold input that
    // does not read as a rate.
    EXPECT_EQ(state.vatRate, QStringLiteral("10"));
    EXPECT_EQ(state.sellerName, QString());
    EXPECT_EQ(state.vatEnabled, true);
    EXPECT_EQ(state.currencyDisplayUnit, CurrencyUnit::toman);
    EXPECT_EQ(state.chosenAppView, AppView::business) << "from the preferences";
    // Having a default is not the same as having chosen: until the user picks a category, none is
    // sent.
    EXPECT_FALSE(state.categoryChosen);

    wizard->next();
    wizard->next();
    EXPECT_EQ(wizard->step(), SetupStep::sales);
    EXPECT_EQ(wizard->title(), QStringLiteral("شروع کار  ·  قدم 3 از 4"));
    wizard->back();
    EXPECT_EQ(wizard->step(), SetupStep::business);
    wizard->back();
    // The call above already reaches the welcome; this extra one must stay there and not run below
    // index 0.
    wizard->back();
    EXPECT_EQ(wizard->stepIndex(), 0);
    EXPECT_FALSE(wizard->isLastStep());
}

// Types a series of rates on the sales step. With VAT on, a text that is no number from 0 to 100
// keeps the user there; with VAT off, the text does not matter.
TEST_F(SetupWizardFlowTest, TheVatRateMustReadAsAPercentWhileVatIsOn)
{
    open();
    awaitDefaults();
    wizard->next();
    wizard->next();
    ASSERT_EQ(wizard->step(), SetupStep::sales);
    struct Case
    {
        QString typed;
        bool vatOn;
        std::optional<double> sent; // nothing: refused while on, no rate sent while off
    };
    // Covers Persian and Arabic digits, both decimal signs, blanks around the number, and the two
    // bounds, which are themselves allowed. The last two rows have VAT off: "abc" does not block
    // the step, and "50" is not sent although it is a valid rate.
    const std::vector<Case> cases{
        {QStringLiteral("۹"), true, 9},
        {QStringLiteral(" 9.5 "), true, 9.5},
        {QStringLiteral("۹٫۵"), true, 9.5},
        {QStringLiteral("٩.٥"), true, 9.5},
        {QStringLiteral("0"), true, 0},
        {QStringLiteral("100"), true, 100},
        {QStringLiteral("101"), true, std::nullopt},
        {QStringLiteral("-1"), true, std::nullopt},
        {QString(), true, std::nullopt},
        {QStringLiteral("9.5.1"), true, std::nullopt},
        {QStringLiteral("abc"), false, std::nullopt},
        {QStringLiteral("50"), false, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString() + (c.vatOn ? " on" : " off"));
        wizard->setVatEnabled(c.vatOn);
        wizard->setVatRateText(c.typed);
        // "101" with VAT on has no value to send and so is refused; "50" with VAT off has none
        // either but passes.
        const bool refused = c.vatOn && !c.sent;
        // validateStep just reports the problem. That next acts on it is checked separately below.
        EXPECT_EQ(wizard->validateStep(),
                  refused ? std::optional(SetupWizardController::kVatRateMessage) : std::nullopt);
        if (!refused)
            EXPECT_EQ(wizard->submission().vatRatePercent, c.sent);
        EXPECT_EQ(wizard->submission().vatEnabled, c.vatOn);

        wizard->next();
        EXPECT_EQ(wizard->step(), refused ? SetupStep::sales : SetupStep::treasury);
        // An accepted step must also clear the message a refused case before it left behind.
        EXPECT_EQ(wizard->state().errorMessage,
                  refused ? std::optional(SetupWizardController::kVatRateMessage) : std::nullopt);
        // Returns to the sales step for the next case. After a refusal the wizard never left it.
        if (!refused)
            wizard->back();
    }
}

// Looks at what would be sent, without sending it: the category, the seller's name and the list of
// new accounts.
TEST_F(SetupWizardFlowTest, OnlyAChosenTemplateIsSentAndTheAccountsAsListed)
{
    open();
    awaitDefaults();
    EXPECT_EQ(wizard->submission().businessCategory, std::nullopt) << "no choice made";
    wizard->chooseCategory(BusinessCategory::gameStore);
    EXPECT_EQ(wizard->submission().businessCategory, BusinessCategory::gameStore);
    wizard->chooseCategory(std::nullopt);
    // Sends the same as no choice at all, so this flag is what tells "another kind" from "not
    // answered yet".
    EXPECT_TRUE(wizard->state().categoryChosen);
    EXPECT_EQ(wizard->submission().businessCategory, std::nullopt) << "the chip for another kind";

    wizard->setSellerName(QStringLiteral("   "));
    // A name of blanks counts as none given, so no empty name is sent.
    EXPECT_EQ(wizard->submission().sellerName, std::nullopt);
    wizard->addAccount(cashBox(QStringLiteral("الف")));
    wizard->addAccount(cashBox(QStringLiteral("ب")));
    wizard->addAccount(cashBox(QStringLiteral("پ")));
    wizard->removeAccount(0);
    // Two accounts are left by now, so index 7 is out of range and must change nothing.
    wizard->removeAccount(7);
    const auto accounts = wizard->submission().newTreasuryAccounts;
    ASSERT_EQ(accounts.size(), 2u);
    EXPECT_EQ(accounts[0].name, QStringLiteral("ب"));
    EXPECT_EQ(accounts[1].name, QStringLiteral("پ"));
}

// Turns the form's texts into an account, or into nothing when a required field is blank, and
// checks the lines shown for the result.
TEST_F(SetupWizardFlowTest, TheNewAccountFormGivesTheAccountTyped)
{
    const MoneyFormatter toman(CurrencyUnit::toman);
    const MoneyFormatter rial(CurrencyUnit::rial);
    struct Case
    {
        const char* name;
        TreasuryAccountType type;
        QString accountName, bankName, balance;
        MoneyFormatter formatter;
        std::optional<NewTreasuryAccount> expected;
    };
    // The first row types a bank name for a cash box and expects it to be dropped. The same
    // figure, 1,500, becomes 15,000 rials when typed as toman (ten rials each) and stays 1,500
    // when typed as rials. Names lose the blanks around them.
    const std::vector<Case> cases{
        {"cash without balance", TreasuryAccountType::cash, QStringLiteral(" صندوق "),
         QStringLiteral("ملت"), QString(), toman, cashBox(QStringLiteral("صندوق"))},
        {"a zero balance is none",
         TreasuryAccountType::cash,
         QStringLiteral("صندوق"),
         {},
         QStringLiteral("0"),
         toman,
         cashBox(QStringLiteral("صندوق"))},
        {"toman become rials", TreasuryAccountType::bank, QStringLiteral("جاری"),
         QStringLiteral(" ملت "), QStringLiteral("۱,۵۰۰"), toman,
         bank(QStringLiteral("جاری"), QStringLiteral("ملت"), 15000)},
        {"rials stay", TreasuryAccountType::bank, QStringLiteral("جاری"), QStringLiteral("ملت"),
         QStringLiteral("1,500"), rial, bank(QStringLiteral("جاری"), QStringLiteral("ملت"), 1500)},
        {"a bank needs its bank", TreasuryAccountType::bank, QStringLiteral("جاری"),
         QStringLiteral("  "), QString(), toman, std::nullopt},
        {"a name is needed",
         TreasuryAccountType::cash,
         QStringLiteral(" "),
         {},
         QString(),
         toman,
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(newAccountFrom(c.type, c.accountName, c.bankName, c.balance, c.formatter),
                  c.expected);
    }
    // An empty bank name is an error for a bank account but not for a cash box.
    EXPECT_EQ(newAccountBankError(TreasuryAccountType::cash, {}), std::nullopt);
    EXPECT_EQ(newAccountSubtitle(cashBox(QStringLiteral("x")), toman),
              QStringLiteral("بدون موجودی اولیه"));
    // 12,345,675 rials are 1,234,567.5 toman; the line shows whole toman, rounded up to 1,234,568.
    EXPECT_EQ(newAccountSubtitle(bank(QStringLiteral("x"), QStringLiteral("y"), 12'345'675), toman),
              QStringLiteral("موجودی: 1,234,568 تومان"));
}

// A finish with one of its requests made to fail, then pressed again where it stopped.
TEST_F(SetupWizardFlowTest, AFinishThatFailsMidwayCanBeRepeatedWithoutDoublingAnything)
{
    const std::vector<QString> typed{QStringLiteral("صندوق کارگاه"),
                                     QStringLiteral("بانک ملت — جاری")};
    struct Case
    {
        const char* name;
        std::string method, path; // the request that fails once; none for a clean run
        bool leavesAtOnce;
        // On the server after the first press.
        std::vector<QString> accountsAfterFirst;
        bool welcomeAfterFirst;
    };
    // The rows follow the order of a finish: the setup is sent, then the preferences are changed,
    // then they are read again. A failure at the first leaves nothing on the server, one at the
    // second leaves the accounts but not the welcome, and one at the third no longer matters to
    // the user.
    const std::vector<Case> cases{
        {"nothing fails", "", "", true, typed, true},
        {"the setup fails", "POST", kSetupPath, false, {}, false},
        {"the preferences update fails", "PATCH", kPreferencesPath, false, typed, false},
        {"the quiet refresh fails", "GET", kPreferencesPath, true, typed, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new server for each case, so accounts and the welcome flag from the case before cannot
        // count towards this one.
        server = std::make_unique<standin::StandInServer>();
        server->start(0);
        leaves = 0;
        wizard.reset();
        open();
        answerEveryStep({cashBox(typed[0]), bank(typed[1], QStringLiteral("ملت"), 2'500'000)});
        // Set after the wizard is open and filled in. Opening reads the preferences itself, so a
        // failure set earlier would be used up there and not during the finish.
        if (!c.method.empty())
            server->failOnce(c.method, c.path);

        finish();
        EXPECT_EQ(leaves, c.leavesAtOnce ? 1 : 0);
        if (c.leavesAtOnce) {
            EXPECT_TRUE(wizard->state().saving) << "the page is left, not freed for another press";
            EXPECT_EQ(wizard->state().errorMessage, std::nullopt);
            EXPECT_TRUE(shownPreferences().welcomeCompleted);
            // Holds in the last case too, where the refresh fails: what the user sees must not
            // depend on that final read.
            EXPECT_EQ(shownPreferences().appView, AppView::accounting);
        } else {
            EXPECT_FALSE(wizard->state().saving);
            EXPECT_EQ(wizard->state().errorMessage, QStringLiteral("خطای داخلی سرور."));
            EXPECT_EQ(wizard->step(), SetupStep::treasury) << "the user stays where they were";
            EXPECT_EQ(wizard->state().newAccounts.size(), 2u) << "the answers stay";
            EXPECT_FALSE(shownPreferences().welcomeCompleted);
        }
        EXPECT_EQ(serverAccountNames(), c.accountsAfterFirst);
        EXPECT_EQ(serverPreferences().welcomeCompleted, c.welcomeAfterFirst);

        // The failure was used up by the first press, so this one goes through. After a failed
        // preferences update the accounts already exist, and the second press must end with the
        // same two names, not four.
        if (!c.leavesAtOnce) {
            finish();
            EXPECT_EQ(leaves, 1);
            EXPECT_EQ(serverAccountNames(), typed) << "exactly the accounts typed, once";
            EXPECT_TRUE(serverPreferences().welcomeCompleted);
            EXPECT_TRUE(shownPreferences().welcomeCompleted);
        }
        // From here on all cases must look alike: however the finish got there, the server holds
        // the same setup.
        const BusinessSetupData setup = serverSetup();
        EXPECT_TRUE(setup.chartSeeded);
        EXPECT_EQ(setup.sellerName, QStringLiteral("نجاری نیلوفر"));
        EXPECT_DOUBLE_EQ(setup.vatRatePercent, 9.5);
        EXPECT_EQ(setup.currencyDisplayUnit, CurrencyUnit::rial);
        ASSERT_EQ(setup.treasuryAccounts.size(), 2u);
        EXPECT_EQ(setup.treasuryAccounts[1].type, TreasuryAccountType::bank);
        EXPECT_EQ(serverPreferences().appView, AppView::accounting);
        wizard.reset();
        program.reset();
    }
}

// Lets the setup through, makes the preferences update fail, and then skips instead of pressing
// again. What was already created has to stay, and the skip must not add to it.
TEST_F(SetupWizardFlowTest, SkippingAfterTheSetupWentThroughOnlyCompletesTheWelcome)
{
    open();
    answerEveryStep({cashBox(QStringLiteral("صندوق"))});
    server->failOnce("PATCH", kPreferencesPath);
    finish();
    // Confirms the starting point for the skip: the wizard was not left, but its account is
    // already on the server.
    ASSERT_EQ(leaves, 0);
    ASSERT_EQ(serverAccountNames(), std::vector{QStringLiteral("صندوق")});
    finish(true);
    EXPECT_EQ(leaves, 1) << wizard->state().errorMessage.value_or(QString()).toStdString();
    EXPECT_EQ(serverAccountNames(), std::vector{QStringLiteral("صندوق")});
    EXPECT_TRUE(serverSetup().chartSeeded) << "the setup stands";
    EXPECT_TRUE(serverPreferences().welcomeCompleted);
}

// Skips before anything was sent, so in contrast to the test above neither an account nor the
// chart may appear.
TEST_F(SetupWizardFlowTest, SkipSendsTheSkipAndCompletesTheWelcome)
{
    open();
    awaitDefaults();
    wizard->next();
    // Added so that there is something to discard; without an entry, finding no accounts
    // afterwards would prove nothing.
    wizard->addAccount(cashBox(QStringLiteral("صندوق")));
    finish(true);
    EXPECT_EQ(leaves, 1);
    const BusinessSetupData setup = serverSetup();
    EXPECT_TRUE(serverPreferences().welcomeCompleted);
    EXPECT_TRUE(setup.treasuryAccounts.empty()) << "skipping creates nothing";
    EXPECT_FALSE(setup.chartSeeded);
}

// Signs in as staff, who get the welcome as their single step and send no setup.
TEST_F(SetupWizardFlowTest, AUserWhoMayNotSetUpOnlyChoosesTheView)
{
    // Staff in the market, whose role lacks "setup.manage"; the server refuses it the setup.
    open(testing::kDemoMobile, testing::kDemoPassword, testing::kDemoMarket);
    EXPECT_FALSE(wizard->isSetupUser());
    EXPECT_EQ(wizard->steps(), std::vector{SetupStep::welcome});
    EXPECT_EQ(wizard->title(), QStringLiteral("شروع کار  ·  قدم 1 از 1"));
    EXPECT_TRUE(wizard->isLastStep());
    EXPECT_FALSE(wizard->defaultsAvailable()) << "the defaults are not read";
    wizard->chooseAppView(AppView::accounting);
    // The welcome is also the last step here, so pressing next finishes at once.
    finish();
    EXPECT_EQ(leaves, 1) << "no setup was sent, so none was refused";
    EXPECT_EQ(serverPreferences().appView, AppView::accounting);
}

// Leaves the wizard with the welcome done in this program but nothing stored on the server.
TEST_F(SetupWizardFlowTest, GoingOnWithoutSavingCompletesTheWelcomeHereOnly)
{
    open();
    awaitDefaults();
    wizard->continueWithoutSaving();
    // Checked without waiting: the leave has to come before continueWithoutSaving returns.
    EXPECT_EQ(leaves, 1);
    EXPECT_TRUE(shownPreferences().welcomeCompleted);
    // The server still holds the old flag, so preferences read from it again would show the
    // welcome as not completed.
    EXPECT_FALSE(serverPreferences().welcomeCompleted);
    EXPECT_TRUE(serverSetup().treasuryAccounts.empty());
}

TEST_F(SetupWizardFlowTest, DefaultsThatFailToLoadHoldTheLaterStepsUntilARetry)
{
    // Set before the wizard opens, because the defaults are first read then. It fails one request,
    // so the retry below gets an answer.
    server->failOnce("GET", kSetupPath);
    open();
    ASSERT_TRUE(driveUntil([&] { return wizard->defaults().hasError(); }));
    EXPECT_TRUE(wizard->nextEnabled()) << "the welcome goes on";
    EXPECT_FALSE(wizard->showsDataGate());
    wizard->next();
    EXPECT_EQ(wizard->step(), SetupStep::business);
    EXPECT_TRUE(wizard->showsDataGate());
    EXPECT_FALSE(wizard->nextEnabled());
    // Called although the button is disabled: the wizard itself must refuse to go on, not just the
    // page.
    wizard->next();
    EXPECT_EQ(wizard->step(), SetupStep::business);
    wizard->retryDefaults();
    awaitDefaults();
    EXPECT_FALSE(wizard->showsDataGate());
    EXPECT_TRUE(wizard->nextEnabled());
    // The fields are filled when the defaults arrive, even with the user already past the welcome.
    EXPECT_EQ(wizard->state().vatRate, QStringLiteral("10")) << "filled once the defaults came";
}

} // namespace
} // namespace orvane
