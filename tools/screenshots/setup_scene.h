/*
 * Builds the table of wizard and picker scenes, where each entry pairs a function that constructs
 * a widget with a step that drives it into the state to grab. Constructing a scene blocks: the
 * base class signs in first, and only then are the page or fields added on that signed-in scope.
 * The prepare step must get the widget its own entry built, since it casts without checking. Steps
 * run on the calling thread and pump the event loop between actions, so server replies and
 * repaints arrive while they wait.
 */
#pragma once

// The setup wizard of the business just opened, and the shared pickers over the demo market, each
// on a stand-in server of its own, for the screenshot scenes of the wizard and the pickers.

#include "accounting/accounting_providers.h"
#include "accounting/chart_of_accounts_repository.h"
#include "auth/auth_controller.h"
#include "auth/auth_providers.h"
#include "features/onboarding/setup_wizard_page.h"
#include "onboarding/onboarding_providers.h"
#include "platform/ui/detached.h"
#include "preferences/user_preferences_state.h"
#include "stand_in_scene.h"
#include "support/local_scope.h"
#include "treasury/treasury_account_list_controller.h"
#include "treasury/treasury_providers.h"
#include "widgets/account_picker_field.h"
#include "widgets/ledger_account_picker.h"
#include "widgets/party_picker_sheet.h"
#include "widgets/treasury_account_picker.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <functional>
#include <memory>
#include <vector>

namespace orvane::screenshots {

// The base constructor has finished signing in before this body runs, so the wizard starts with a
// session in place.
class SetupScene final : public StandInScene
{
public:
    // `defaultsFail`: the first read of the setup defaults fails, as with the network gone.
    explicit SetupScene(bool defaultsFail = false)
        : StandInScene(standin::kNewBusinessMobile, standin::kNewBusinessPassword)
    {
        // Queued before the page exists, so the failure is already waiting when the wizard asks
        // for its defaults. It is spent on one request; a later read is not affected by it.
        if (defaultsFail)
            server().failOnce("GET", "/api/onboarding/business-setup");
        // The scene is the parent, so the base destructor deletes the page before it drops the
        // scope the page reads.
        m_page = new SetupWizardPage(
            container(), [] {}, this);
        layout()->addWidget(m_page);
    }

    // Unchecked cast: the widget must come from a build function that made a SetupScene.
    static SetupScene& of(QWidget* page) { return *static_cast<SetupScene*>(page); }
    SetupWizardPage* page() const { return m_page; }

    // On the step, the defaults read.
    void toStep(int step)
    {
        // Waits at most four seconds for the defaults before pressing Next. The presses count from
        // the step now showing, so this is meant for a fresh wizard: toStep(0) only waits,
        // toStep(3) presses three times. Each click itself waits for a visible button, which
        // covers the change from one step to the next.
        settleUntil([this] { return m_page->controller().defaultsAvailable(); });
        for (int i = 0; i < step; ++i)
            click(SetupWizardPage::kNextKey);
    }

private:
    SetupWizardPage* m_page = nullptr;
};

// The three fields of the shared pickers over the demo market's accounts and chart, with the
// party picker's sheet one click away.
class PickersScene final : public StandInScene
{
public:
    PickersScene()
        : StandInScene(standin::kDemoMobile, standin::kDemoPassword,
                       QString::fromUtf8(standin::kDemoMarket))
    {
        // A constructor can't await, so the reload is started detached and the event loop is
        // pumped until the scope's state holds accounts.
        TreasuryAccountListController& treasury =
            container().read(treasuryAccountListControllerProvider.notifier());
        runDetached(treasury.reload());
        settleUntil([this] {
            return !container().read(treasuryAccountListControllerProvider).accounts.empty();
        });
        // Shared with the detached read, which may still be running when the wait gives up; a
        // plain local would be gone by then. On a timeout the copy taken below is simply empty.
        auto chart = std::make_shared<std::vector<Account>>();
        runDetached(loadChart(container().read(chartOfAccountsRepositoryProvider), chart));
        settleUntil([chart] { return !chart->empty(); });
        m_chart = *chart;

        auto* column = new QWidget(this);
        auto* fields = new QVBoxLayout(column);
        fields->setContentsMargins(16, 16, 16, 16);
        fields->setSpacing(16);

        m_treasury = new TreasuryAccountPickerField(QStringLiteral("حساب دریافت"), {});
        m_treasury->setObjectName(QStringLiteral("scene-treasury-field"));
        const TreasuryAccountList list = container().read(treasuryAccountListControllerProvider);
        m_treasury->setAccounts(list);
        // Calling back() on an empty vector is undefined, so with no accounts the field stays
        // unset.
        if (!list.accounts.empty())
            m_treasury->setValue(list.accounts.back());
        fields->addWidget(m_treasury);

        // The field gets two lists: the accounts that pass the postable filter, and the whole
        // chart, which also holds those the filter drops.
        LedgerAccountPickerField::Setup ledger;
        ledger.label = QStringLiteral("حساب هزینه");
        ledger.accounts = postable();
        ledger.allAccounts = m_chart;
        ledger.helper = QStringLiteral("حسابی که هزینه در آن ثبت می‌شود");
        ledger.noneLabel = QStringLiteral("بدون حساب");
        m_ledger = new LedgerAccountPickerField(ledger);
        m_ledger->setObjectName(QStringLiteral("scene-ledger-field"));
        if (!ledger.accounts.empty())
            m_ledger->setAccount(ledger.accounts.front());
        fields->addWidget(m_ledger);

        // Left without a value on purpose: the validator returns its message for an empty
        // optional, and validating at once shows the field in its error state.
        auto* empty = new TreasuryAccountPickerField(QStringLiteral("حساب پرداخت"), {});
        empty->setAccounts(list);
        empty->setValidator([](const std::optional<TreasuryAccount>& value) {
            return value ? std::nullopt : std::optional(QStringLiteral("حساب را انتخاب کنید."));
        });
        empty->validate();
        fields->addWidget(empty);

        // The failed state is made by hand from a list with no accounts and an error text, so no
        // request has to fail for it.
        auto* failed = new TreasuryAccountPickerField(QStringLiteral("حساب بانکی"), {});
        TreasuryAccountList failure;
        failure.loadError = QStringLiteral("خطا در برقراری ارتباط با سرور. لطفاً دوباره تلاش کنید.");
        failed->setAccounts(failure);
        fields->addWidget(failed);
        // Takes up the spare height, so the fields stay together at the top.
        fields->addStretch(1);
        layout()->addWidget(column);
    }

    static PickersScene& of(QWidget* page) { return *static_cast<PickersScene*>(page); }

    void openTreasury()
    {
        // The sheet opens with the field's current account selected, which the constructor set to
        // the last in the list.
        TreasuryAccountPickerOptions options;
        if (m_treasury->value())
            options.selectedId = m_treasury->value()->id;
        // Started detached because the sheet has to stay open for the grab; awaiting its result
        // here would mean waiting for a choice nobody makes.
        runDetached(ignore(showTreasuryAccountPicker(
            this, container().read(treasuryAccountListControllerProvider).accounts, options)));
        coverWithSheet();
    }
    void openLedger(const QString& search = {})
    {
        LedgerAccountPickerOptions options;
        options.accounts = postable();
        options.allAccounts = m_chart;
        options.noneLabel = QStringLiteral("بدون حساب");
        options.title = QStringLiteral("انتخاب حساب هزینه");
        runDetached(ignore(showLedgerAccountPicker(this, options)));
        if (!search.isEmpty()) {
            // The condition never holds, so this is a plain pause of 200 ms with events running,
            // giving the sheet time to appear before its search field is looked up.
            settleUntil([] { return false; }, 200);
            if (auto* overlay = findChild<QDialog*>(QStringLiteral("modal-barrier")))
                if (auto* field = overlay->findChild<QLineEdit*>(
                        LedgerAccountPickerSheet::kDefaultSearchObjectName)) {
                    // Reached only when both the dialog and its search field are found; otherwise
                    // the sheet is grabbed without a search.
                    field->setFocus();
                    field->insert(search);
                }
        }
        coverWithSheet();
    }
    void openParty()
    {
        runDetached(ignore(showPartyPickerSheet(this, container(), false)));
        // This sheet loads its own data, so the wait asks for two things in order: that the sheet
        // exists, then that its loading flag is off. Without it the grab could catch the loading
        // state.
        settleUntil([this] {
            auto* sheet = findChild<PartyPickerSheet*>();
            return sheet && !sheet->controller().state().loading;
        });
        coverWithSheet();
    }

private:
    // Turns a task with a result into one without, for runDetached. The task is taken by value, so
    // the coroutine owns it until it finishes.
    template<typename T> static QCoro::Task<> ignore(QCoro::Task<T> task)
    {
        co_await std::move(task);
    }
    // Static, with shared pointers by value: the coroutine keeps the repository and the target
    // alive by itself and touches nothing of the scene. If the read throws, the target stays empty
    // and the caller's wait runs to its limit.
    static QCoro::Task<> loadChart(std::shared_ptr<ChartOfAccountsRepository> repository,
                                   std::shared_ptr<std::vector<Account>> into)
    {
        try {
            *into = co_await repository->listAccounts();
        } catch (...) {
        }
    }
    // Keeps chart order and needs both flags: a postable account that is inactive is left out here
    // but remains in m_chart.
    std::vector<Account> postable() const
    {
        std::vector<Account> accounts;
        for (const Account& account : m_chart)
            if (account.isPostable && account.isActive)
                accounts.push_back(account);
        return accounts;
    }

    // Copied once in the constructor; later reads of the chart don't change it.
    std::vector<Account> m_chart;
    TreasuryAccountPickerField* m_treasury = nullptr;
    LedgerAccountPickerField* m_ledger = nullptr;
};

// A scene of the wizard or the pickers: its name, and what brings it into the state to grab.
struct SetupSceneEntry
{
    QString name;
    // Returns a new widget without a parent, so the caller owns it.
    std::function<QWidget*()> build;
    // May be empty, as for the plain fields scene, so test it before calling: an empty
    // std::function throws when called.
    std::function<void(QWidget*)> prepare;
    // None: the compact and the expanded width.
    std::vector<int> widths{};
};

inline std::vector<SetupSceneEntry> setupScenes()
{
    // Nothing is built while the table is made; each call gives a fresh scene with its own server,
    // so entries can't disturb one another.
    const auto wizard = [] { return new SetupScene; };
    const auto pickers = [] { return new PickersScene; };
    return {
        {QStringLiteral("setup-welcome"), wizard,
         [](QWidget* scene) { SetupScene::of(scene).toStep(0); }},
        {QStringLiteral("setup-business"), wizard,
         [](QWidget* scene) {
             SetupScene& setup = SetupScene::of(scene);
             setup.toStep(1);
             setup.click(SetupWizardPage::categoryKey(BusinessCategory::supermarket));
             setup.type(SetupWizardPage::kSellerKey, QStringLiteral("کارگاه چوب نیلوفر"));
         }},
        {QStringLiteral("setup-sales"), wizard,
         [](QWidget* scene) { SetupScene::of(scene).toStep(2); }},
        {QStringLiteral("setup-sales-error"), wizard,
         [](QWidget* scene) {
             // Next is pressed with 101 in the rate field, and the scene is left as the wizard
             // answers that.
             SetupScene& setup = SetupScene::of(scene);
             setup.toStep(2);
             setup.type(SetupWizardPage::kVatRateKey, QStringLiteral("101"));
             setup.click(SetupWizardPage::kNextKey);
         }},
        {QStringLiteral("setup-treasury"), wizard,
         [](QWidget* scene) {
             SetupScene& setup = SetupScene::of(scene);
             setup.toStep(3);
             // The accounts go straight to the controller instead of through the sheet, so the
             // step is filled without opening a dialog.
             NewTreasuryAccount cash;
             cash.type = TreasuryAccountType::cash;
             cash.name = QStringLiteral("صندوق کارگاه");
             cash.openingBalance = 15'000'000;
             setup.page()->controller().addAccount(cash);
             NewTreasuryAccount bank;
             bank.type = TreasuryAccountType::bank;
             bank.name = QStringLiteral("بانک ملت — جاری");
             bank.bankName = QStringLiteral("بانک ملت");
             setup.page()->controller().addAccount(bank);
         }},
        {QStringLiteral("setup-account-sheet"), wizard,
         [](QWidget* scene) {
             SetupScene& setup = SetupScene::of(scene);
             setup.toStep(3);
             setup.click(SetupWizardPage::kAddAccountKey);
             // A pause for the sheet to open. Save is then pressed with nothing typed, before the
             // sheet's picture is laid over the scene.
             settleUntil([] { return false; }, 200);
             setup.click(NewAccountSheet::kSaveKey);
             setup.coverWithSheet();
         }},
        {QStringLiteral("setup-data-error"), [] { return new SetupScene(true); },
         [](QWidget* scene) {
             SetupScene& setup = SetupScene::of(scene);
             // toStep would wait for defaults to become available, while this scene needs the
             // opposite: the wait ends once the read has failed, and only then is Next pressed.
             settleUntil([&] { return setup.page()->controller().defaults().hasError(); });
             setup.click(SetupWizardPage::kNextKey);
         }},
        {QStringLiteral("pickers-fields"), pickers, {}},
        {QStringLiteral("pickers-treasury"), pickers,
         [](QWidget* scene) { PickersScene::of(scene).openTreasury(); }},
        {QStringLiteral("pickers-ledger"), pickers,
         [](QWidget* scene) { PickersScene::of(scene).openLedger(); }},
        {QStringLiteral("pickers-ledger-search"), pickers,
         [](QWidget* scene) { PickersScene::of(scene).openLedger(QStringLiteral("بانک")); }},
        {QStringLiteral("pickers-party"), pickers,
         [](QWidget* scene) { PickersScene::of(scene).openParty(); }},
    };
}

} // namespace orvane::screenshots
