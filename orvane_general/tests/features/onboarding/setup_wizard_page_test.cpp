// The setup wizard's page against the stand-in server, signed in as the owner of a business just
// opened (and as staff who may not set up): what each step shows, the new-account sheet, and
// the banner and the data gate.

#include "auth/auth_controller.h"
#include "auth/auth_providers.h"
#include "features/onboarding/setup_wizard_page.h"
#include "features/onboarding/view_choice_cards.h"
#include "platform/testing/sync_await.h"
#include "platform/ui/detached.h"
#include "preferences/preferences_providers.h"
#include "preferences/user_preferences_controller.h"
#include "preferences/user_preferences_state.h"
#include "support/local_scope.h"
#include "support/typing.h"
#include "widgets/catalog_chip.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace orvane {
namespace {

using testing::driveUntil;
using testing::syncAwait;

// open() falls back to these credentials, so a test that passes nothing gets the newly opened
// business and its four-step wizard.
const QString kOwnerMobile = QString::fromUtf8(standin::kNewBusinessMobile);
const QString kOwnerPassword = QString::fromUtf8(standin::kNewBusinessPassword);

class SetupWizardPageTest : public ::testing::Test
{
protected:
    // The page was built on *container, so it goes first, and the server stops only after both.
    // Left to the implicit member destruction, stop() in this body would run while the page and
    // the container were still alive.
    ~SetupWizardPageTest() override
    {
        page.reset();
        container.reset();
        standIn.server().stop();
    }

    // Signs in through the controller's own login, moves to another business if one is named, and
    // only then builds the page. A failed assertion returns from open() alone, so the test body
    // would carry on with a null page.
    void open(const QString& mobile = kOwnerMobile, const QString& password = kOwnerPassword,
              const QString& business = {})
    {
        container =
            std::make_unique<ProviderContainer>(testing::localScopeOverrides(standIn.baseUrl()));
        AuthController& session = container->read(authControllerProvider.notifier());
        syncAwait(session.login(mobile, password));
        // The tenant is matched by name, and the loop walks a local copy of the state, so its list
        // stays valid while switchTenant() runs. A name that matches no tenant leaves the session
        // in the business the login chose.
        if (!business.isEmpty()) {
            const AuthState state = container->read(authControllerProvider);
            for (const Tenant& tenant : std::get<AuthAuthenticated>(state).tenants)
                if (tenant.name == business)
                    syncAwait(session.switchTenant(tenant.id));
        }
        // Waiting here means no test starts with the preferences still on their way, so a first
        // check of the title or the Next label cannot race their arrival.
        ASSERT_TRUE(driveUntil([&] {
            return std::holds_alternative<UserPreferencesLoaded>(
                container->read(userPreferencesControllerProvider));
        }));
        // The callback only counts and does not close anything, so the page is still there to be
        // inspected after it has asked to be left.
        page = std::make_unique<SetupWizardPage>(*container, [this] { ++leaves; });
        page->resize(420, 900);
        page->show();
    }

    // Returns the first visible widget with this object name. Null therefore means "not on
    // screen", not "does not exist": a hidden widget with the same key is passed over, which is
    // what the checks for absent parts rely on.
    template<typename T = QWidget> T* shown(const QString& key)
    {
        for (T* widget : page->findChildren<T*>(key))
            if (widget->isVisible())
                return widget;
        return nullptr;
    }
    // Polls shown() until it finds something or driveUntil() gives up. A miss is recorded as a
    // non-fatal failure and null is returned, so callers that go on to use the widget check the
    // pointer first.
    template<typename T = QWidget> T* awaitShown(const QString& key)
    {
        T* found = nullptr;
        driveUntil([&] { return (found = shown<T>(key)) != nullptr; });
        EXPECT_NE(found, nullptr) << key.toStdString();
        return found;
    }
    // Waits for the button, then insists that it is enabled, because Qt ignores a mouse click on a
    // disabled widget and the test would only fail later, at some unrelated check.
    void click(const QString& key)
    {
        auto* button = awaitShown<QAbstractButton>(key);
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->isEnabled()) << key.toStdString();
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    }
    // With a root, the field is looked up at once below it, which is how fields in the sheet are
    // reached; without one, it waits for a visible field on the page. It does not clear old text
    // itself, so callers clear or select it first.
    void type(const QString& key, const QString& text, QWidget* root = nullptr)
    {
        auto* field = root ? root->findChild<QLineEdit*>(key) : awaitShown<QLineEdit>(key);
        ASSERT_NE(field, nullptr) << key.toStdString();
        field->setFocus();
        testing::typeText(field, text);
    }
    // This and nextButton() look the widget up without waiting and without regard to visibility,
    // since both are expected to exist as soon as the page does.
    QString title() { return page->findChild<QLabel*>(SetupWizardPage::kTitleKey)->text(); }
    QPushButton* nextButton() { return page->findChild<QPushButton*>(SetupWizardPage::kNextKey); }
    // Reads the visible title label, so the answer follows the current step; with none on screen
    // it is an empty string rather than a crash.
    QString stepTitle()
    {
        QLabel* label = shown<QLabel>(SetupWizardPage::kStepTitleKey);
        return label ? label->text() : QString();
    }
    // The open modal's content, found among the top-level widgets.
    QWidget* sheet()
    {
        // A visible save button is taken as the sign of an open sheet, and its direct parent is
        // returned as the form. The fields are then searched for below that parent, so the button
        // has to stay a direct child of the form.
        for (QWidget* top : QApplication::topLevelWidgets())
            if (QWidget* save = top->findChild<QWidget*>(NewAccountSheet::kSaveKey);
                save && save->isVisible())
                return save->parentWidget();
        // findChild() above sees only the first match under each top-level widget. This pass goes
        // through every match under the page, so a hidden save button cannot mask a visible one.
        for (QWidget* child : page->findChildren<QWidget*>(NewAccountSheet::kSaveKey))
            if (child->isVisible())
                return child->parentWidget();
        return nullptr;
    }
    // Opens the sheet, lets fill enter the values and clicks save, but does not wait for the
    // outcome. The caller has to check it: a new row when the account was accepted, or a sheet
    // that is still open when it was refused.
    void addThroughSheet(const std::function<void(QWidget*)>& fill)
    {
        click(SetupWizardPage::kAddAccountKey);
        ASSERT_TRUE(driveUntil([&] { return sheet() != nullptr; }));
        fill(sheet());
        QWidget* form = sheet();
        auto* save = form->findChild<QAbstractButton*>(NewAccountSheet::kSaveKey);
        QTest::mouseClick(save, Qt::LeftButton, {}, save->rect().center());
    }
    // Gives the title and subtitle of the row at this index, or an empty list while the row is not
    // visible. Combined with value(0), that lets a caller poll during a rebuild without indexing
    // out of range.
    QStringList rowTexts(int index)
    {
        QWidget* row = shown(SetupWizardPage::newAccountKey(index));
        if (!row)
            return {};
        return {row->findChild<QLabel*>(QStringLiteral("setup-account-row-title"))->text(),
                row->findChild<QLabel*>(QStringLiteral("setup-account-row-subtitle"))->text()};
    }

    testing::RecordingStandIn standIn;
    std::unique_ptr<ProviderContainer> container;
    std::unique_ptr<SetupWizardPage> page;
    // Raised by the page's leave callback; tests compare it with exactly 1, so leaving twice would
    // fail as well.
    int leaves = 0;
};

// One walk through all four steps. Each block starts from what the previous one left behind, so a
// check moved or removed can change what the later ones see.
TEST_F(SetupWizardPageTest, EachStepShowsItsPartsUnderItsKeys)
{
    open();
    EXPECT_EQ(title(), QStringLiteral("شروع کار  ·  قدم 1 از 4"));
    EXPECT_EQ(stepTitle(),
              QStringLiteral("خوش آمدید به ") + QString::fromUtf8(standin::kNewBusiness));
    EXPECT_EQ(shown(SetupWizardPage::kBackKey), nullptr) << "no way back from the first step";
    EXPECT_EQ(nextButton()->text(), SetupWizardPage::kNextLabel);
    auto* business = awaitShown<ViewChoiceCard>(ViewChoiceCards::cardKey(AppView::business));
    auto* accounting = awaitShown<ViewChoiceCard>(ViewChoiceCards::cardKey(AppView::accounting));
    EXPECT_TRUE(business->isCurrent());
    // Business is current at the start, so choosing accounting has to do two things: mark the new
    // card and clear the old one.
    QTest::mouseClick(accounting, Qt::LeftButton, {}, accounting->rect().center());
    EXPECT_TRUE(accounting->isCurrent());
    EXPECT_FALSE(business->isCurrent());

    // The later steps depend on the fetched defaults: the rate of 10 found below comes from them,
    // and without them the next step shows its data gate instead of its fields.
    ASSERT_TRUE(driveUntil([&] { return page->controller().defaultsAvailable(); }));
    click(SetupWizardPage::kNextKey);
    EXPECT_EQ(stepTitle(), QStringLiteral("کسب‌وکار شما"));
    EXPECT_EQ(title(), QStringLiteral("شروع کار  ·  قدم 2 از 4"));
    EXPECT_NE(shown(SetupWizardPage::kBackKey), nullptr);
    // The names are spelled out here instead of being built with categoryKey(), so a changed wire
    // name in a chip's key makes this loop fail.
    for (const char* wire : {"computer_store", "game_store", "supermarket", "other"}) {
        auto* chip = awaitShown<CatalogChip>(QStringLiteral("setup-category-") + wire);
        ASSERT_NE(chip, nullptr) << wire;
        EXPECT_FALSE(chip->isSelected()) << "nothing chosen before the first choice";
    }
    EXPECT_EQ(shown(SetupWizardPage::kChartSeededKey), nullptr);
    // A category and then nullopt: having no category is a choice with a chip of its own, and
    // taking it must deselect the game store.
    click(SetupWizardPage::categoryKey(BusinessCategory::gameStore));
    click(SetupWizardPage::categoryKey(std::nullopt));
    EXPECT_TRUE(shown<CatalogChip>(SetupWizardPage::categoryKey(std::nullopt))->isSelected());
    EXPECT_FALSE(shown<CatalogChip>(SetupWizardPage::categoryKey(BusinessCategory::gameStore))
                     ->isSelected());
    type(SetupWizardPage::kSellerKey, QStringLiteral("نجاری"));
    EXPECT_EQ(page->controller().state().sellerName, QStringLiteral("نجاری"));

    click(SetupWizardPage::kNextKey);
    EXPECT_EQ(stepTitle(), QStringLiteral("فروش"));
    auto* rate = awaitShown<QLineEdit>(SetupWizardPage::kVatRateKey);
    EXPECT_EQ(rate->text(), QStringLiteral("10")) << "filled from the defaults";
    // The default 10 is removed first, otherwise the typed characters would join it.
    rate->clear();
    // Of the five characters typed, x and % are dropped and ۹, ٫ and ۵ remain. The digits stay
    // Persian in the field; they are not turned into Latin ones.
    type(SetupWizardPage::kVatRateKey, QStringLiteral("۹x٫۵%"));
    EXPECT_EQ(rate->text(), QStringLiteral("۹٫۵")) << "only digits and separators get in";
    // Switching VAT off hides the rate field and switching it on again brings it back, so the step
    // is left with VAT on before moving forward.
    click(SetupWizardPage::kVatSwitchKey);
    EXPECT_EQ(shown(SetupWizardPage::kVatRateKey), nullptr) << "no rate without VAT";
    click(SetupWizardPage::kVatSwitchKey);
    EXPECT_NE(shown(SetupWizardPage::kVatRateKey), nullptr);
    click(SegmentedChoice::segmentKey(SetupWizardPage::kCurrencyKey, QStringLiteral("rial")));
    EXPECT_EQ(page->controller().state().currencyDisplayUnit, CurrencyUnit::rial);
    click(SetupWizardPage::kNegativeStockKey);
    EXPECT_EQ(page->controller().state().allowNegativeStock, false);

    click(SetupWizardPage::kNextKey);
    EXPECT_EQ(stepTitle(), QStringLiteral("صندوق و بانک"));
    EXPECT_EQ(nextButton()->text(), SetupWizardPage::kFinishLabel);
}

// Covers the life of the account list: a refused sheet, a bank account, a cash account, a removal
// and the finish.
TEST_F(SetupWizardPageTest, TheSheetAddsAccountsAndRowsFollowTheList)
{
    open();
    ASSERT_TRUE(driveUntil([&] { return page->controller().defaultsAvailable(); }));
    // Three clicks lead from the first step to the fourth with nothing filled in, so the defaults
    // alone must be enough to pass the steps between.
    for (int i = 0; i < 3; ++i)
        click(SetupWizardPage::kNextKey);
    ASSERT_EQ(page->controller().step(), SetupStep::treasury);

    // A bank without its bank's name stays open with the message.
    addThroughSheet(
        [&](QWidget* form) { type(NewAccountSheet::kNameKey, QStringLiteral("جاری"), form); });
    // Checked straight after the save click, with no waiting: a bank account without its bank's
    // name has to be turned down while the sheet stays open.
    ASSERT_NE(sheet(), nullptr) << "refused";
    auto* bankError = sheet()->findChild<QLabel*>(NewAccountSheet::kBankErrorKey);
    EXPECT_EQ(bankError->text(), QStringLiteral("نام بانک الزامی است."));
    // The same sheet is completed, not a new one. The name typed before the refusal must have
    // survived, since the row below is expected to carry it.
    type(NewAccountSheet::kBankKey, QStringLiteral("ملت"), sheet());
    // The field groups digits while they are typed, so 2500000 reads 2,500,000; the row must later
    // show the same grouped amount with its currency.
    type(NewAccountSheet::kBalanceKey, QStringLiteral("2500000"), sheet());
    EXPECT_EQ(sheet()->findChild<QLineEdit*>(NewAccountSheet::kBalanceKey)->text(),
              QStringLiteral("2,500,000"));
    auto* save = sheet()->findChild<QAbstractButton*>(NewAccountSheet::kSaveKey);
    QTest::mouseClick(save, Qt::LeftButton, {}, save->rect().center());
    ASSERT_TRUE(driveUntil([&] { return shown(SetupWizardPage::newAccountKey(0)) != nullptr; }));
    EXPECT_EQ(rowTexts(0),
              (QStringList{QStringLiteral("جاری"), QStringLiteral("موجودی: 2,500,000 تومان")}));

    // For a cash account the bank field is hidden, so a name and a balance are enough to save it.
    // A balance of 0 is worded as no opening balance instead of being shown as an amount.
    addThroughSheet([&](QWidget* form) {
        auto* cash = form->findChild<QAbstractButton*>(
            SegmentedChoice::segmentKey(NewAccountSheet::kTypeKey, QStringLiteral("cash")));
        QTest::mouseClick(cash, Qt::LeftButton, {}, cash->rect().center());
        EXPECT_FALSE(form->findChild<QWidget*>(NewAccountSheet::kBankKey)->isVisible());
        type(NewAccountSheet::kNameKey, QStringLiteral("صندوق"), form);
        type(NewAccountSheet::kBalanceKey, QStringLiteral("0"), form);
    });
    ASSERT_TRUE(driveUntil([&] { return shown(SetupWizardPage::newAccountKey(1)) != nullptr; }));
    EXPECT_EQ(rowTexts(1),
              (QStringList{QStringLiteral("صندوق"), QStringLiteral("بدون موجودی اولیه")}));

    click(SetupWizardPage::newAccountRemoveKey(0));
    // Key 0 exists both before and after the removal, so waiting for its presence would succeed at
    // once on the old row. Waiting for the cash account's title proves that the second row moved
    // up.
    EXPECT_TRUE(driveUntil([&] { return rowTexts(0).value(0) == QStringLiteral("صندوق"); }))
        << "the rows after it renumbered";
    EXPECT_EQ(shown(SetupWizardPage::newAccountKey(1)), nullptr);

    click(SetupWizardPage::kNextKey);
    // Finishing is waited for, not checked immediately, since the leave callback need not run
    // within the click itself.
    ASSERT_TRUE(driveUntil([&] { return leaves == 1; }));
}

// The field's filter looks at characters, not at size, so 101 can be typed; the refusal comes from
// the Next click, which must leave the user on the sales step.
TEST_F(SetupWizardPageTest, ARefusedRateShowsTheBannerWithAWayOn)
{
    open();
    ASSERT_TRUE(driveUntil([&] { return page->controller().defaultsAvailable(); }));
    click(SetupWizardPage::kNextKey);
    click(SetupWizardPage::kNextKey);
    auto* rate = awaitShown<QLineEdit>(SetupWizardPage::kVatRateKey);
    // With the old 10 selected, typing replaces it; otherwise the field would hold more than 101.
    rate->selectAll();
    type(SetupWizardPage::kVatRateKey, QStringLiteral("101"));
    click(SetupWizardPage::kNextKey);
    auto* banner = awaitShown(SetupErrorBanner::kKey);
    ASSERT_NE(banner, nullptr);
    EXPECT_EQ(banner->findChild<QLabel*>(QStringLiteral("setup-error-message"))->text(),
              SetupWizardController::kVatRateMessage);
    EXPECT_EQ(stepTitle(), QStringLiteral("فروش"));
    // Back clears the banner but not the bad rate. The first Next returns to the sales step, and
    // the second is refused again with the same 101, which brings the banner back for the continue
    // button.
    click(SetupWizardPage::kBackKey);
    EXPECT_EQ(shown(SetupErrorBanner::kKey), nullptr) << "going back clears it";
    click(SetupWizardPage::kNextKey);
    click(SetupWizardPage::kNextKey);
    click(SetupErrorBanner::kContinueKey);
    // Read without waiting: continuing past the error has to leave within the click itself.
    EXPECT_EQ(leaves, 1);
}

TEST_F(SetupWizardPageTest, DefaultsThatFailShowTheGateWithRetryAndAWayOn)
{
    // Set before open(), because the page's first fetch of the defaults has to hit it. Only one
    // request fails, so the retry further down gets a real answer.
    standIn.server().failOnce("GET", "/api/onboarding/business-setup");
    open();
    ASSERT_TRUE(driveUntil([&] { return page->controller().defaults().hasError(); }));
    // The welcome step does not depend on the defaults, so their failure must not hold the user
    // there; the gate and the disabled Next belong to the step after it.
    EXPECT_TRUE(nextButton()->isEnabled()) << "the welcome goes on";
    click(SetupWizardPage::kNextKey);
    EXPECT_NE(awaitShown(SetupWizardPage::kDataErrorKey), nullptr);
    EXPECT_FALSE(nextButton()->isEnabled());
    click(SetupWizardPage::kDataRetryKey);
    ASSERT_TRUE(driveUntil([&] { return shown(SetupWizardPage::kSellerKey) != nullptr; }));
    EXPECT_TRUE(nextButton()->isEnabled());
    EXPECT_EQ(shown(SetupWizardPage::kDataErrorKey), nullptr);
}

// The demo account is moved to a business where it is staff. With only one step, the first is also
// the last, so the button already carries the finish label.
TEST_F(SetupWizardPageTest, StaffSeeOneStepThatFinishes)
{
    open(QString::fromUtf8(standin::kDemoMobile), QString::fromUtf8(standin::kDemoPassword),
         QString::fromUtf8(standin::kDemoMarket));
    EXPECT_EQ(title(), QStringLiteral("شروع کار  ·  قدم 1 از 1"));
    EXPECT_EQ(nextButton()->text(), SetupWizardPage::kFinishLabel);
    EXPECT_EQ(shown(SetupWizardPage::kBackKey), nullptr);
    click(SetupWizardPage::kSkipKey);
    ASSERT_TRUE(driveUntil([&] { return leaves == 1; }));
}

} // namespace
} // namespace orvane
