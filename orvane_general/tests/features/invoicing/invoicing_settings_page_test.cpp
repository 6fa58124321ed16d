// The invoicing settings screen against the stand-in server, as the supermarket's owner: what
// each tab loads and saves, the tab marks and the save bar, the VAT rate check, and the up to
// three partial writes of one save with what each outcome leaves marked, tells and reloads.

#include "features/invoicing/invoicing_fixture.h"
#include "features/invoicing/invoicing_settings_page.h"
#include "features/invoicing/invoicing_settings_tabs.h"
#include "formatting/currency_unit.h"
#include "formatting/formatting_providers.h"
#include "invoicing/accounting_settings_page_state.h"
#include "invoicing/accounting_settings_repository.h"
#include "invoicing/models/accounting_settings.h"
#include "onboarding/onboarding_providers.h"
#include "preferences/preferences_providers.h"
#include "preferences/user_preferences_controller.h"
#include "support/list_rows.h"
#include "widgets/account_picker_field.h"
#include "widgets/ledger_account_picker.h"
#include "widgets/switch_row.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace orvane {
namespace {

using testing::driveUntil;
using testing::processEvents;
using testing::syncAwait;

// The three partial writes of a save are all PATCHes to this one path, so a test that wants one of
// them refused has to pick it out by a key in its body.
const std::string kSettingsPath = "/api/settings/invoicing";
// A key that only the main, the stock and the purchase body carry.
const std::string kMainKey = "currency_display_unit";
const std::string kStockKey = "allow_negative_stock";
const std::string kPurchaseKey = "allocate_side_costs";
const QString kServerFailure = QStringLiteral("خطای داخلی سرور.");

// The page is a child of the fixture's window. The base destructor drops the window before the
// program, so the page is gone before the container it was built on.
class SettingsPageTest : public testing::InvoicingFixture
{
protected:
    AccountingSettingsRepository& settingsClient()
    {
        return *program->read(accountingSettingsRepositoryProvider);
    }
    // Asks the repository anew at each call, so a copy taken before a save and one taken after it
    // can be compared.
    AccountingSettings serverSettings() { return syncAwait(settingsClient().getSettings()); }

    // Builds the page on the given tab, inside the fixture's window, and waits until its settings
    // have loaded. Settings a test wants to see loaded must be on the server before this call. A
    // failed assertion here ends this helper and not the test that called it.
    void openPage(int tab = 0)
    {
        page = new AccountingSettingsPage(*program, tab, window.get());
        window->layout()->addWidget(page);
        window->show();
        ASSERT_TRUE(driveUntil([&] { return !page->state().loading(); }));
        processEvents(3);
    }

    // Searches the whole page, whichever tab is in front, so a test can read the stock switch
    // while the first tab is showing. Gives null before a page is open or when nothing of that
    // type has the name.
    template<typename W = QWidget> W* part(const QString& key)
    {
        return page ? page->findChild<W*>(key) : nullptr;
    }
    // Clicks with the mouse as a user would. A disabled button ignores a click without a word, so
    // that is checked first; otherwise the test would fail later, at some effect that did not
    // come.
    void press(const QString& key)
    {
        auto* button = part<QAbstractButton>(key);
        ASSERT_NE(button, nullptr) << key.toStdString();
        ASSERT_TRUE(button->isEnabled()) << key.toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
        processEvents();
    }
    void pressTab(int tab) { press(AccountingSettingsPage::tabKey(tab)); }
    // Brings the first tab forward, since the unit's segments sit there, then clicks the one whose
    // key joins the field's key and the unit's wire name.
    void chooseUnit(CurrencyUnit unit)
    {
        pressTab(0);
        press(AccountingSettingsTabs::segmentKey(AccountingSettingsTabs::kCurrencyUnitKey,
                                                 toWire(unit)));
    }
    // Replaces the rate instead of adding to it: everything is selected and erased first, so
    // typing 8 over a loaded 9.5 gives 8 and not 9.58. Leaves the sales tab, number 1, in front.
    void typeRate(const QString& text)
    {
        pressTab(1);
        auto* field = part<QLineEdit>(AccountingSettingsTabs::kVatRateKey);
        ASSERT_NE(field, nullptr);
        field->setFocus();
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        testing::typeText(field, text);
        processEvents();
    }
    // Asks isHidden and not isVisible, because isVisible is also false when a parent is not shown.
    // A mark that does not exist counts as unmarked.
    bool marked(int tab)
    {
        auto* mark = part(AccountingSettingsPage::tabDirtyKey(tab));
        return mark && !mark->isHidden();
    }
    bool saveEnabled()
    {
        auto* submit = part<QPushButton>(AccountingSettingsPage::kSubmitKey);
        return submit && submit->isEnabled();
    }
    QString saveStatus()
    {
        auto* status = part<QLabel>(AccountingSettingsPage::kSaveStatusKey);
        return status ? status->text() : QString();
    }
    // Presses save and waits until the save is over.
    void save()
    {
        press(AccountingSettingsPage::kSubmitKey);
        // This condition also holds before a save has begun, so the wait relies on the click, or
        // the events handled in the press, having set saving by now.
        ASSERT_TRUE(driveUntil([&] { return !page->state().saving(); }));
        processEvents(3);
    }

    // Owned by the window. A test that deletes the page itself must set this back to null, because
    // the lookups go through it.
    AccountingSettingsPage* page = nullptr;
};

// A switch and a unit change per group of tabs; which of the three writes the server refuses.
struct PartialSaveCase
{
    // Becomes the last part of the test's name, so it must be unique in the table and made of
    // letters and digits.
    const char* name;
    bool changeMain;
    bool changeStock;
    bool changePurchase;
    // The first PATCH whose body carries this key is refused, once.
    std::string failingKey; // empty: nothing fails
    // By tab number. Tab 0 is part of the main write, 3 is the stock write and 4 the purchase
    // write. Empty braces mean that no tab stays marked.
    std::array<bool, 5> markedAfter;
    // True expects the saved message in the snack bar, false the server's failure text.
    bool savedText;
    // Whether the watched unit and settings are loaded again. In the table this is true as soon as
    // one write got through, even if a later one was refused.
    bool reloads;
};

class PartialSaves : public SettingsPageTest, public ::testing::WithParamInterface<PartialSaveCase>
{
};

// The writes go in the order main, stock, purchase, and the first refusal stops the rest. With all
// three changed and the stock write refused, the unit is already toman on the server, tabs 3 and 4
// stay marked, and both switches keep their old values there.
TEST_P(PartialSaves, LeaveTheRightMarksMessageAndReloads)
{
    const PartialSaveCase& c = GetParam();
    const AccountingSettings before = serverSettings();
    openPage();
    // The main change in the table is to toman, which would be no change at all if the server did
    // not start from rial.
    ASSERT_EQ(before.currencyDisplayUnit, CurrencyUnit::rial);

    // Each rebuild of the unit and the settings passes through loading while watched.
    int unitReloads = 0;
    // Both counters are declared before the subscriptions, whose callbacks hold references to
    // them: locals are destroyed in reverse order, so the counters outlive the callbacks.
    int settingsReloads = 0;
    Subscription unit = program->listen(
        currencyUnitProvider,
        [&](const auto&, const AsyncValue<CurrencyUnit>& now) { unitReloads += now.isLoading(); },
        FireImmediately::no);
    Subscription settings = program->listen(
        accountingSettingsProvider,
        [&](const auto&, const AsyncValue<AccountingSettings>& now) {
            settingsReloads += now.isLoading();
        },
        FireImmediately::no);
    // The first load passes through loading as well. It has to be over before the counters are set
    // to zero, or it would be counted as a reload caused by the save.
    ASSERT_TRUE(driveUntil([&] {
        return program->read(currencyUnitProvider).hasValue() &&
               program->read(accountingSettingsProvider).hasValue();
    }));
    unitReloads = settingsReloads = 0;

    if (c.changeMain)
        chooseUnit(CurrencyUnit::toman);
    // The press flips whatever value was loaded, so the server check further down compares with
    // the opposite of the earlier value and not with a fixed one.
    if (c.changeStock) {
        pressTab(3);
        press(AccountingSettingsTabs::kAllowNegativeKey);
    }
    if (c.changePurchase) {
        pressTab(4);
        press(AccountingSettingsTabs::kAllocateKey);
    }
    EXPECT_EQ(marked(0), c.changeMain);
    EXPECT_EQ(marked(3), c.changeStock);
    EXPECT_EQ(marked(4), c.changePurchase);
    if (!c.failingKey.empty())
        server->failOnceCarrying("PATCH", kSettingsPath, c.failingKey);

    save();
    // All five tabs are checked, so a mark that turns up on a tab nobody touched fails too.
    for (int tab = 0; tab < 5; ++tab)
        EXPECT_EQ(marked(tab), c.markedAfter[tab]) << "tab " << tab;
    EXPECT_EQ(snackText(), c.savedText ? AccountingSettingsPageState::kSavedText : kServerFailure);
    // The button must agree with what is still unsaved, so that after a refusal the remaining
    // changes can be sent again.
    EXPECT_EQ(saveEnabled(), page->state().dirty());
    // A reload may start some event rounds after the save ends. The wait also gives an unwanted
    // reload time to show itself in the cases that expect none.
    processEvents(5);
    EXPECT_EQ(unitReloads > 0, c.reloads);
    EXPECT_EQ(settingsReloads > 0, c.reloads);

    // What the server now holds: what was sent before the failure, nothing after it.
    const AccountingSettings after = serverSettings();
    // These flags follow the write order. For a refused stock write with all three changed,
    // mainSent, stockSent and stockFailed are true, so mainWent is true while stockWent and
    // purchaseWent are false.
    const bool mainSent = c.changeMain || (!c.changeStock && !c.changePurchase);
    // A key that matches is not enough: the body must have been sent. In the purchase-only case
    // the key is the main one, yet mainSent is false, so nothing counts as failed and the purchase
    // change is expected on the server.
    const bool mainFailed = mainSent && c.failingKey == kMainKey;
    const bool stockSent = c.changeStock && !mainFailed;
    const bool stockFailed = stockSent && c.failingKey == kStockKey;
    const bool mainWent = c.changeMain && !mainFailed;
    const bool stockWent = stockSent && !stockFailed;
    const bool purchaseWent =
        c.changePurchase && !mainFailed && !stockFailed && c.failingKey != kPurchaseKey;
    EXPECT_EQ(after.currencyDisplayUnit, mainWent ? CurrencyUnit::toman : CurrencyUnit::rial);
    EXPECT_EQ(after.allowNegativeStock,
              stockWent ? !before.allowNegativeStock : before.allowNegativeStock);
    EXPECT_EQ(after.allocateSideCosts,
              purchaseWent ? !before.allocateSideCosts : before.allocateSideCosts);
}

// The rows cover a full success, a refusal at each of the three writes, and single writes alone.
// The lambda at the end names each test after its row.
INSTANTIATE_TEST_SUITE_P(
    AccountingSettingsSave, PartialSaves,
    ::testing::Values(
        PartialSaveCase{"mainOnly", true, false, false, "", {}, true, true},
        PartialSaveCase{"allThree", true, true, true, "", {}, true, true},
        // Only the purchase write goes: a failure aimed at the main body never meets one.
        PartialSaveCase{"purchaseOnlySendsNoMain", false, false, true, kMainKey, {}, true, true},
        PartialSaveCase{"mainFailsNothingElseGoes",
                        true,
                        true,
                        true,
                        kMainKey,
                        {true, false, false, true, true},
                        false,
                        false},
        PartialSaveCase{"stockFailsAfterMain",
                        true,
                        true,
                        true,
                        kStockKey,
                        {false, false, false, true, true},
                        false,
                        true},
        PartialSaveCase{"purchaseFailsAfterMainAndStock",
                        true,
                        true,
                        true,
                        kPurchaseKey,
                        {false, false, false, false, true},
                        false,
                        true},
        PartialSaveCase{"stockAloneFails",
                        false,
                        true,
                        false,
                        kStockKey,
                        {false, false, false, true, false},
                        false,
                        false}),
    [](const auto& info) { return std::string(info.param.name); });

// Both ends of the range are allowed: 0 and 100 pass, 100.01 and -0.5 do not. Spaces around the
// text are ignored, so a text of spaces is reported as missing and not as a bad number. Persian
// digits and the Persian decimal sign are read like Latin ones.
TEST(AccountingSettingsVatRate, AcceptsRatesFromZeroToAHundredInAnyDigits)
{
    const QString required = QStringLiteral("این فیلد الزامی است.");
    const QString notNumber = QStringLiteral("نرخ مالیات باید عدد باشد.");
    const QString range = QStringLiteral("نرخ مالیات باید بین ۰ تا ۱۰۰ باشد.");
    const struct
    {
        QString text;
        // No value means the rate is accepted. Comparing the optionals catches a missing message
        // as well as a wrong one.
        std::optional<QString> message;
    } cases[] = {
        {QStringLiteral("9.5"), std::nullopt}, {QStringLiteral("0"), std::nullopt},
        {QStringLiteral("100"), std::nullopt}, {QStringLiteral(" 9 "), std::nullopt},
        {QStringLiteral("۹٫۵"), std::nullopt}, {QStringLiteral("۱۰"), std::nullopt},
        {QStringLiteral("100.01"), range},     {QStringLiteral("-0.5"), range},
        {QStringLiteral("۱۰۱"), range},        {QString(), required},
        {QStringLiteral("   "), required},     {QStringLiteral("abc"), notNumber},
        {QStringLiteral("9.5.1"), notNumber},  {QStringLiteral("۹ درصد"), notNumber},
    };
    for (const auto& c : cases)
        EXPECT_EQ(validateVatRate(c.text), c.message) << c.text.toStdString();
}

// With VAT off a bad rate must not stop the save, but the main body still carries a rate, so the
// loaded one, 9.5 here, goes in its place. That holds for text, for nothing and for 250, which is
// a number but out of range. A good rate, the Persian 8, is sent even with VAT off.
TEST(AccountingSettingsVatRate, AnUnreadableRateWithVatOffSendsTheLastLoadedRate)
{
    AccountingSettingsValues values;
    values.vatEnabled = false;
    // Taken once, before the rate text is changed, so each plan is compared with the same saved
    // state.
    const TabFingerprints saved = fingerprints(values);
    for (const QString& text : {QStringLiteral("abc"), QString(), QStringLiteral("250")}) {
        values.vatRateText = text;
        const AccountingSettingsSavePlan plan = planSave(values, saved, std::nullopt, 9.5);
        ASSERT_TRUE(plan.main);
        EXPECT_EQ(plan.main->vatRatePercent, 9.5) << text.toStdString();
    }
    values.vatRateText = QStringLiteral("۸");
    EXPECT_EQ(planSave(values, saved, std::nullopt, 9.5).main->vatRatePercent, 8);
}

TEST_F(SettingsPageTest, AnUnreadableRateWithVatOffSavesTheLoadedRateAndEndsSaving)
{
    const double loaded = serverSettings().vatRatePercent;
    openPage(1);
    typeRate(QStringLiteral("abc"));
    press(AccountingSettingsTabs::kVatEnabledKey);
    // The press flips the switch, so this also shows that VAT was on when the page loaded. Had it
    // been off, the press would have turned it on and the bad rate would matter.
    ASSERT_FALSE(page->state().values().vatEnabled);
    save();
    EXPECT_FALSE(page->state().saving());
    EXPECT_EQ(snackText(), AccountingSettingsPageState::kSavedText);
    const AccountingSettings after = serverSettings();
    EXPECT_FALSE(after.vatEnabled);
    EXPECT_EQ(after.vatRatePercent, loaded);
}

TEST_F(SettingsPageTest, ARefusedRateBringsTheSalesTabForwardWithItsErrorAndSendsNothing)
{
    openPage(0);
    typeRate(QStringLiteral("101"));
    auto* error = part<QLabel>(AccountingSettingsTabs::kVatRateErrorKey);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->text(), QStringLiteral("نرخ مالیات باید بین ۰ تا ۱۰۰ باشد."));
    // Leaves the sales tab on purpose, so that finding it in front after the press can be put down
    // to the refusal.
    pressTab(3);
    // A trap for a main write that should not go: if one were sent, the server would refuse it and
    // its failure would show in the snack bar, which must stay empty.
    server->failOnceCarrying("PATCH", kSettingsPath, kMainKey);
    press(AccountingSettingsPage::kSubmitKey);
    processEvents(5);
    EXPECT_EQ(page->currentTab(), 1);
    auto* badge = part(AccountingSettingsPage::tabErrorKey(1));
    ASSERT_NE(badge, nullptr);
    EXPECT_FALSE(badge->isHidden());
    EXPECT_TRUE(snackText().isEmpty()) << snackText().toStdString();

    // Persian digits become Latin as they are typed; a good rate clears the badge.
    typeRate(QStringLiteral("۹٫۵"));
    EXPECT_EQ(part<QLineEdit>(AccountingSettingsTabs::kVatRateKey)->text(), QStringLiteral("9.5"));
    // The badge and the error label are the pointers fetched before the correction, so this
    // expects the page to hide those widgets and not to destroy and rebuild them.
    EXPECT_TRUE(badge->isHidden());
    EXPECT_TRUE(error->isHidden());
}

TEST_F(SettingsPageTest, EveryTabShowsWhatWasLoadedAndSavesWhatWasChanged)
{
    // Values away from the defaults, so a control that ignores them shows it.
    InvoicingSettingsUpdate main;
    const AccountingSettings start = serverSettings();
    // The accounts are sent back as they were, so this write changes none of them and the
    // comparisons with start at the end of the test still hold.
    main.salesReceivableAccountId = start.salesReceivableAccountId;
    main.salesRevenueAccountId = start.salesRevenueAccountId;
    main.vatPayableAccountId = start.vatPayableAccountId;
    main.vatRatePercent = 9.5;
    main.showTaxOnInvoice = false;
    main.currencyDisplayUnit = CurrencyUnit::rial;
    main.invoiceEditWindowDays = 45;
    main.chequeReceivableHoldingAccountId = start.chequeReceivableHoldingAccountId;
    main.chequePayableHoldingAccountId = start.chequePayableHoldingAccountId;
    main.chequeReceivableBouncedAccountId = start.chequeReceivableBouncedAccountId;
    main.chequePayableBouncedAccountId = start.chequePayableBouncedAccountId;
    syncAwait(settingsClient().updateSettings(main));
    syncAwait(settingsClient().updateStockSettings({start.inventoryAccountId, start.cogsAccountId,
                                                    start.inventoryAdjustmentAccountId, false}));
    // Opened after both writes, because the page shows what it loaded on opening.
    openPage(0);

    // Loaded.
    EXPECT_TRUE(
        part<QPushButton>(AccountingSettingsTabs::segmentKey(
                              AccountingSettingsTabs::kCurrencyUnitKey, QStringLiteral("rial")))
            ->isChecked());
    EXPECT_EQ(part<QLineEdit>(AccountingSettingsTabs::kVatRateKey)->text(), QStringLiteral("9.5"));
    EXPECT_FALSE(part<SwitchRow>(AccountingSettingsTabs::kShowTaxKey)->isChecked());
    // From here on, window means this combo box and not the fixture's window.
    auto* window = part<QComboBox>(AccountingSettingsTabs::kEditWindowKey);
    QStringList choices;
    for (int i = 0; i < window->count(); ++i)
        choices << window->itemText(i);
    // The order matters as well as the entries: the choice without a day limit comes first, and
    // the test later picks it by index 0.
    EXPECT_EQ(choices, (QStringList{AccountingSettingsTabs::kUntilYearEnd, QStringLiteral("7 روز"),
                                    QStringLiteral("30 روز"), QStringLiteral("45 روز"),
                                    QStringLiteral("90 روز"), QStringLiteral("365 روز")}));
    EXPECT_EQ(window->currentText(), QStringLiteral("45 روز"));
    EXPECT_FALSE(part<SwitchRow>(AccountingSettingsTabs::kAllowNegativeKey)->isChecked());
    EXPECT_TRUE(part<SwitchRow>(AccountingSettingsTabs::kAllocateKey)->isChecked());
    EXPECT_EQ(saveStatus(), SettingsSaveBar::kCleanText);
    EXPECT_FALSE(saveEnabled());

    // The business view shows no account field and the notice in the cheque tab; switching
    // the view takes effect at once and leaves the save bar alone.
    EXPECT_NE(part(AccountingSettingsTabs::kChequeNoticeKey), nullptr);
    EXPECT_EQ(part(QStringLiteral("accounting-settings-stock-inventory-field")), nullptr);
    press(AccountingSettingsTabs::segmentKey(AccountingSettingsTabs::kViewFieldKey,
                                             QStringLiteral("accounting")));
    ASSERT_TRUE(driveUntil(
        [&] { return part(QStringLiteral("accounting-settings-stock-inventory-field")); }));
    EXPECT_EQ(part(AccountingSettingsTabs::kChequeNoticeKey), nullptr);
    EXPECT_FALSE(saveEnabled());

    // Changed on every tab: the unit, the rate, the edit window back to the year's end, the
    // inventory account emptied, side costs no longer allocated; the cheque tab is saved as is.
    chooseUnit(CurrencyUnit::toman);
    typeRate(QStringLiteral("8"));
    pressTab(1);
    // Fetched again because the change of view has added and removed controls since the box was
    // first looked up, so the old pointer may no longer be good.
    window = part<QComboBox>(AccountingSettingsTabs::kEditWindowKey);
    window->setCurrentIndex(0);
    // Setting the index from code does not emit activated, which Qt keeps for a choice made by the
    // user, so the signal is sent by hand.
    emit window->activated(0);
    pressTab(3);
    auto* inventory = part(QStringLiteral("accounting-settings-stock-inventory-field"));
    ASSERT_NE(inventory, nullptr);
    // The click goes to the box inside the field, which opens the account picker. Its rows appear
    // later and outside the page, hence the wait and the separate row lookups.
    QTest::mouseClick(inventory->findChild<QPushButton*>(AccountPickerFieldBase::kBoxObjectName),
                      Qt::LeftButton);
    ASSERT_TRUE(
        driveUntil([] { return bool(testing::shownRow(LedgerAccountPickerSheet::kNoneKey)); }));
    ASSERT_TRUE(testing::clickShownRow(LedgerAccountPickerSheet::kNoneKey));
    pressTab(4);
    press(AccountingSettingsTabs::kAllocateKey);
    // Tabs 0 and 1 both go in the main body but are marked separately. The cheque accounts travel
    // in that body too, and their tab stays unmarked because nothing in it changed.
    for (int tab : {0, 1, 3, 4})
        EXPECT_TRUE(marked(tab)) << tab;
    EXPECT_FALSE(marked(2));
    EXPECT_EQ(saveStatus(), SettingsSaveBar::kDirtyText);
    save();
    EXPECT_EQ(saveStatus(), SettingsSaveBar::kCleanText);

    const AccountingSettings after = serverSettings();
    EXPECT_EQ(after.currencyDisplayUnit, CurrencyUnit::toman);
    EXPECT_EQ(after.vatRatePercent, 8);
    EXPECT_FALSE(after.invoiceEditWindowDays.has_value());
    EXPECT_FALSE(after.inventoryAccountId.has_value());
    // From here most checks are on values that were not edited. They share a body with edited
    // ones, so a field the page forgot to send back as loaded would show up here.
    EXPECT_EQ(after.cogsAccountId, start.cogsAccountId);
    EXPECT_FALSE(after.allocateSideCosts);
    EXPECT_FALSE(after.showTaxOnInvoice);
    EXPECT_EQ(after.chequePayableHoldingAccountId, start.chequePayableHoldingAccountId);
    EXPECT_EQ(after.salesRevenueAccountId, start.salesRevenueAccountId);
}

// The marks come from comparing the values with the loaded ones and not from counting edits: toman
// marks the tab, and going back to the loaded rial clears both the mark and the save button.
TEST_F(SettingsPageTest, AValueEditedBackIsNoChange)
{
    openPage(0);
    chooseUnit(CurrencyUnit::toman);
    EXPECT_TRUE(marked(0));
    EXPECT_TRUE(saveEnabled());
    chooseUnit(CurrencyUnit::rial);
    EXPECT_FALSE(marked(0));
    EXPECT_FALSE(saveEnabled());
    EXPECT_EQ(saveStatus(), SettingsSaveBar::kCleanText);
}

// The tab's name must match exactly: in capitals or left empty it opens the first tab, and so does
// the cheque name, although a cheque tab exists.
TEST_F(SettingsPageTest, TheTabQueryOpensItsTab)
{
    const struct
    {
        const char* location;
        int tab;
    } cases[] = {
        {"/settings/invoicing", 0},
        {"/settings/invoicing?tab=stock", 3},
        {"/settings/invoicing?tab=purchase", 4},
        {"/settings/invoicing?tab=cheque", 0},
        {"/settings/invoicing?tab=", 0},
        {"/settings/invoicing?tab=STOCK", 0},
    };
    for (const auto& c : cases) {
        const int tab = AccountingSettingsPage::tabFromLocation(QString::fromLatin1(c.location));
        EXPECT_EQ(tab, c.tab) << c.location;
        // This page has no parent and lives on the stack, so each round destroys its own page
        // before the next one is built.
        AccountingSettingsPage opened(*program, tab);
        EXPECT_EQ(opened.currentTab(), c.tab) << c.location;
        auto* button = opened.findChild<QPushButton*>(AccountingSettingsPage::tabKey(c.tab));
        ASSERT_NE(button, nullptr);
        EXPECT_TRUE(button->isChecked()) << c.location;
        processEvents(3);
    }
}

// On a narrow window the tab bar scrolls sideways: the tab a page opens on is in sight.
TEST_F(SettingsPageTest, OnANarrowWindowTheTabOpenedOnIsInSight)
{
    // The last two tabs, which lie furthest from the start of the bar and so are the ones a narrow
    // window would cut off.
    for (const int tab : {3, 4}) {
        SCOPED_TRACE(tab);
        // The fixture makes the window 900 wide. It is narrowed before the page is opened, because
        // the test is about where the bar stands on opening.
        window->resize(400, 800);
        openPage(tab);
        processEvents(5);
        auto* button = part<QPushButton>(AccountingSettingsPage::tabKey(tab));
        ASSERT_NE(button, nullptr);
        // The button's parent is the strip that scrolls, and the parent of that is the viewport
        // through which it is seen. Another layer between them would make this measure the wrong
        // widget.
        auto* viewport = qobject_cast<QWidget*>(button->parentWidget()->parentWidget());
        ASSERT_NE(viewport, nullptr);
        // The button's centre is carried into the viewport's coordinates, so a button cut off a
        // little at its edge still counts as in sight.
        const QPoint centre = button->mapTo(viewport, button->rect().center());
        EXPECT_TRUE(viewport->rect().contains(centre))
            << centre.x() << " in a viewport " << viewport->width() << " wide";
        // Deleted so that the next round does not put a second page beside this one in the same
        // layout, and set to null so that no lookup reaches the deleted page.
        delete page;
        page = nullptr;
        processEvents(3);
    }
}

} // namespace
} // namespace orvane
