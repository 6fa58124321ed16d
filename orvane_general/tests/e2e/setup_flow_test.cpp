// The program's root against the stand-in server, signed in as the owner of a business just
// opened: sign-in leads to the setup wizard, its steps are answered, and the finish lands on the
// home page with the server holding exactly the accounts typed, also when the first preferences
// update fails and finish is pressed again. The wizard opened again over a business already at
// work adds a bank account with money in it, and home shows the new figures.

#include "app/app_root.h"
#include "features/auth/login_page.h"
#include "features/home/dashboard_cards.h"
#include "features/home/home_page.h"
#include "features/onboarding/setup_wizard_page.h"
#include "features/onboarding/view_choice_cards.h"
#include "onboarding/business_setup_repository.h"
#include "onboarding/onboarding_providers.h"
#include "platform/router/router.h"
#include "platform/testing/sync_await.h"
#include "preferences/preferences_providers.h"
#include "preferences/user_preferences_repository.h"
#include "router/router_provider.h"
#include "support/local_scope.h"
#include "support/typing.h"
#include "widgets/catalog_chip.h"
#include "widgets/money_text.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace orvane::setup_flow_test {
namespace {

using testing::driveUntil;
using testing::syncAwait;

// Drives a real AppRoot with simulated clicks and typing, then checks the outcome both on the
// visible widgets and through repositories read from the same provider container. The UI helpers
// poll with driveUntil until their target appears, so a test is a plain sequence in which each
// step waits for the page or sheet the previous one brought up. A test signs in, walks the wizard,
// presses finish and compares accounts or home figures. A failed ASSERT inside a helper ends only
// that helper, not the test that called it.
class SetupFlowTest : public ::testing::Test
{
protected:
    SetupFlowTest()
    {
        auto container =
            std::make_unique<ProviderContainer>(testing::localScopeOverrides(m_standIn.baseUrl()));
        // The root takes ownership of the container; from here on the tests reach it through
        // program().
        m_root = std::make_unique<AppRoot>(std::move(container), *qApp);
        m_root->resize(1280, 900);
        // Children of a window that was never shown do not count as visible, and awaitShown()
        // accepts visible widgets only.
        m_root->show();
    }
    ~SetupFlowTest() override
    {
        // Reset by hand because members are destroyed only after this body, which would leave the
        // root running while the server stops.
        m_root.reset();
        m_standIn.server().stop();
    }

    ProviderContainer& program() { return m_root->container(); }
    Router& router() { return *program().read(routerProvider); }
    QString location() { return router().location(); }

    // The comparison is exact and includes the query, so the sign-in page must also carry the
    // encoded place to return to.
    void awaitLocation(const QString& expected)
    {
        ASSERT_TRUE(driveUntil([&] { return location() == expected; }))
            << "at " << location().toStdString() << ", expected " << expected.toStdString();
    }
    // A visible widget of that key anywhere in the window or an open sheet.
    template<typename T = QWidget> T* awaitShown(const QString& key)
    {
        T* found = nullptr;
        driveUntil(
            [&] {
                // Cleared at each poll, so a widget found earlier and gone since is not returned.
                // When several visible widgets share the key, the last one visited wins.
                found = nullptr;
                for (QWidget* top : QApplication::topLevelWidgets())
                    for (T* widget : top->findChildren<T*>(key))
                        if (widget->isVisible())
                            found = widget;
                return found != nullptr;
            },
            10000);
        // ASSERT cannot be used in a function that returns a value, so the failure is recorded
        // here and the callers test for null themselves.
        EXPECT_NE(found, nullptr) << key.toStdString();
        return found;
    }
    void click(const QString& key)
    {
        // Looked up as a plain QWidget, so cards and segments can be clicked as well as real
        // buttons.
        auto* widget = awaitShown(key);
        ASSERT_NE(widget, nullptr);
        // A disabled widget ignores the mouse, so a click sent too early would be lost without a
        // trace.
        ASSERT_TRUE(driveUntil([&] { return widget->isEnabled(); })) << key.toStdString();
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
    }
    void type(const QString& key, const QString& text)
    {
        auto* field = awaitShown<QLineEdit>(key);
        ASSERT_NE(field, nullptr);
        field->setFocus();
        // With everything selected, the typed text replaces what the field already holds instead
        // of being added to it.
        field->selectAll();
        testing::typeText(field, text);
    }
    // Only cash has its type picked, so a bank account relies on the sheet opening with the bank
    // type. The helper returns right after pressing save; callers wait for newAccountKey() to know
    // that the account has joined the wizard's list.
    void addAccount(bool bank, const QString& name, const QString& bankName, const QString& balance)
    {
        click(SetupWizardPage::kAddAccountKey);
        if (!bank)
            click(SegmentedChoice::segmentKey(NewAccountSheet::kTypeKey, QStringLiteral("cash")));
        type(NewAccountSheet::kNameKey, name);
        if (bank)
            type(NewAccountSheet::kBankKey, bankName);
        type(NewAccountSheet::kBalanceKey, balance);
        click(NewAccountSheet::kSaveKey);
    }

    // What the server holds, read as another device of the business would.
    std::vector<std::pair<QString, std::optional<QString>>> serverAccounts()
    {
        // The pairs keep the order in which the server returns them, and the comparison with the
        // typed accounts depends on that order.
        std::vector<std::pair<QString, std::optional<QString>>> accounts;
        const BusinessSetupData setup =
            syncAwait(program().read(businessSetupRepositoryProvider)->getSetup());
        for (const TreasuryAccount& account : setup.treasuryAccounts)
            accounts.emplace_back(account.name, account.bankName);
        return accounts;
    }
    bool serverWelcomeCompleted()
    {
        return syncAwait(program().read(userPreferencesRepositoryProvider)->getPreferences())
            .welcomeCompleted;
    }

    // Must stay above m_root: the constructor needs the server's address before it builds the
    // root.
    testing::RecordingStandIn m_standIn;
    std::unique_ptr<AppRoot> m_root;
};

TEST_F(SetupFlowTest, signInLeadsThroughTheWizardToHomeAndARepeatedFinishAddsNothing)
{
    awaitLocation(QStringLiteral("/login?from=%2Fhome"));
    type(LoginPage::kMobileKey, QString::fromUtf8(standin::kNewBusinessMobile));
    type(LoginPage::kPasswordKey, QString::fromUtf8(standin::kNewBusinessPassword));
    click(LoginPage::kSubmitKey);
    awaitLocation(QStringLiteral("/setup"));
    ASSERT_NE(dynamic_cast<SetupWizardPage*>(router().currentPage()), nullptr)
        << "the wizard, not the error screen";

    click(ViewChoiceCards::cardKey(AppView::accounting));
    click(SetupWizardPage::kNextKey);
    click(SetupWizardPage::categoryKey(BusinessCategory::supermarket));
    type(SetupWizardPage::kSellerKey, QStringLiteral("کارگاه نیلوفر"));
    click(SetupWizardPage::kNextKey);
    // This is 9.5 written with Persian digits and the Persian decimal mark, as a user of the
    // Persian keyboard would enter it.
    type(SetupWizardPage::kVatRateKey, QStringLiteral("۹٫۵"));
    click(SetupWizardPage::kNextKey);
    addAccount(false, QStringLiteral("صندوق کارگاه"), {}, QStringLiteral("150000"));
    addAccount(true, QStringLiteral("بانک ملت — جاری"), QStringLiteral("بانک ملت"), {});
    // New accounts are numbered from 0, so key 1 is the second one; waiting for it means both are
    // listed before finish is pressed.
    ASSERT_NE(awaitShown(SetupWizardPage::newAccountKey(1)), nullptr);

    // The preferences update fails once: the setup is applied, the welcome is not.
    m_standIn.server().failOnce("PATCH", "/api/me/preferences");
    // The first three presses moved from step to step; this fourth one, on the accounts step, is
    // the finish.
    click(SetupWizardPage::kNextKey);
    ASSERT_NE(awaitShown(SetupErrorBanner::kKey), nullptr);
    EXPECT_EQ(location(), QStringLiteral("/setup"));
    // A cash box has no bank name, which must come back as an absent value and not as an empty
    // string.
    const std::vector<std::pair<QString, std::optional<QString>>> typed{
        {QStringLiteral("صندوق کارگاه"), std::nullopt},
        {QStringLiteral("بانک ملت — جاری"), QStringLiteral("بانک ملت")}};
    EXPECT_EQ(serverAccounts(), typed);
    EXPECT_FALSE(serverWelcomeCompleted());

    // The arranged failure was used up by the first finish, so this press can go through. The
    // accounts are already on the server, and sending them again as new would give four entries
    // instead of two.
    click(SetupWizardPage::kNextKey);
    awaitLocation(QStringLiteral("/home"));
    ASSERT_TRUE(driveUntil([&] { return dynamic_cast<HomePage*>(router().currentPage()); }));
    EXPECT_EQ(serverAccounts(), typed) << "exactly the accounts typed, not twice";
    EXPECT_TRUE(serverWelcomeCompleted());
    // Home stays home: the redirect chain no longer sends the user back.
    router().go(QStringLiteral("/home"));
    awaitLocation(QStringLiteral("/home"));
}

TEST_F(SetupFlowTest, aBankAccountAddedInTheWizardShowsInTheHomeFiguresAtOnce)
{
    awaitLocation(QStringLiteral("/login?from=%2Fhome"));
    type(LoginPage::kMobileKey, QString::fromUtf8(standin::kMarketOwnerMobile));
    type(LoginPage::kPasswordKey, QString::fromUtf8(standin::kMarketOwnerPassword));
    click(LoginPage::kSubmitKey);
    awaitLocation(QStringLiteral("/home"));
    // The card's figure named `key` (the amount itself or the chip holding it), once home shows
    // it.
    const auto figure = [&](const char* key) -> std::optional<qint64> {
        // The key may sit on the MoneyText itself or on a widget around it, so both are tried.
        // Hidden figures are passed over, and no match gives nullopt, which lets the callers keep
        // polling.
        for (QWidget* top : QApplication::topLevelWidgets())
            for (auto* named : top->findChildren<QWidget*>(QString::fromLatin1(key))) {
                auto* money = qobject_cast<MoneyText*>(named);
                if (!money)
                    money = named->findChild<MoneyText*>();
                if (money && money->isVisible())
                    return money->amount();
            }
        return std::nullopt;
    };
    ASSERT_TRUE(driveUntil([&] { return figure("home-treasury-bank").has_value(); }));
    // The business already has money in its accounts, so the test keeps the starting figures and
    // later compares the increase.
    const qint64 bank = *figure("home-treasury-bank");
    const qint64 total = *figure("home-treasury-total");

    router().go(QStringLiteral("/setup"));
    awaitLocation(QStringLiteral("/setup"));
    // The steps for the view, the business and the VAT rate are passed with the answers they
    // already hold, which leads to the accounts step.
    for (int step = 0; step < 3; ++step)
        click(SetupWizardPage::kNextKey);
    // The business shows amounts in rials.
    addAccount(true, QStringLiteral("بانک تجارت — جاری"), QStringLiteral("بانک تجارت"),
               QStringLiteral("5000000"));
    ASSERT_NE(awaitShown(SetupWizardPage::newAccountKey(0)), nullptr);
    click(SetupWizardPage::kNextKey);
    awaitLocation(QStringLiteral("/home"));
    // Home refreshes after the location has changed, hence the polling. With 20,000,000 in the
    // bank before, the card must reach 25,000,000, and the total must grow by the same 5,000,000.
    // A figure not yet shown is nullopt, equals no amount and so only prolongs the wait.
    EXPECT_TRUE(driveUntil(
        [&] {
            return figure("home-treasury-bank") == bank + 5'000'000 &&
                   figure("home-treasury-total") == total + 5'000'000;
        },
        10000))
        << "bank " << figure("home-treasury-bank").value_or(-1) << ", was " << bank;
}

} // namespace
} // namespace orvane::setup_flow_test
