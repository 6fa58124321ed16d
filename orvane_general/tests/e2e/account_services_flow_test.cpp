// The program's root against the stand-in server for the account services: a second device signed
// in with the sign-in code a signed-in one shows and approves; the members of a business added,
// given another role and removed; the digest switch, not offered on this desktop, which delivers no
// push messages, and kept off where push exists but leave to notify was refused.

#include "app/app_root.h"
#include "auth/auth_controller.h"
#include "features/auth/login_page.h"
#include "features/handoff/qr_login_approve_view.h"
#include "features/handoff/qr_login_claim_page.h"
#include "features/notifications/notification_settings_page.h"
#include "features/team/team_add_sheet.h"
#include "features/team/team_member_rows.h"
#include "features/team/team_page.h"
#include "features/version/app_versions_page.h"
#include "foundation/foundation_providers.h"
#include "nav/routes.h"
#include "notifications/notifications_providers.h"
#include "notifications/push_messaging_client.h"
#include "notifications/push_notification_service.h"
#include "platform/storage/preferences_store.h"
#include "platform/testing/kept_clock.h"
#include "platform/ui/snack_bar_host.h"
#include "preferences/preferences_providers.h"
#include "preferences/user_preferences_controller.h"
#include "support/demo_credentials.h"
#include "support/list_rows.h"
#include "support/program_fixture.h"

#include <QLabel>
#include <QMenu>

namespace orvane::account_services_test {
namespace {

using testing::driveUntil;
using testing::kDemoMobile;
using testing::kDemoPassword;
using testing::processEvents;

// The supermarket is set up; its owner manages its members, the demo user works there as staff.
const QString kMarket = QString::fromUtf8(standin::kDemoMarket);
const QString kOwnerMobile = QString::fromUtf8(standin::kMarketOwnerMobile);
const QString kOwnerPassword = QString::fromUtf8(standin::kMarketOwnerPassword);

class AccountServicesFlowTest : public testing::ProgramFixture
{
protected:
    explicit AccountServicesFlowTest(std::vector<Override> extra = {})
        : ProgramFixture(std::move(extra))
    {
    }

    // Chooses the menu entry of that name on whichever menu is open.
    void chooseOnMenu(const QString& key)
    {
        QAction* chosen = nullptr;
        ASSERT_TRUE(driveUntil([&] {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (auto* menu = qobject_cast<QMenu*>(top); menu && menu->isVisible())
                    for (QAction* action : menu->actions())
                        if (action->objectName() == key)
                            chosen = action;
            return chosen != nullptr;
        })) << key.toStdString();
        if (auto* menu = qobject_cast<QMenu*>(chosen->parent()))
            menu->close();
        chosen->trigger();
        processEvents();
    }

    // The member's row on the team page, by the mobile it shows.
    testing::ShownRow memberRow(const QString& mobile)
    {
        for (PagedListView* list : m_root->findChildren<PagedListView*>(TeamPage::kListKey)) {
            if (!list->isVisible() || !list->model())
                continue;
            for (int row = 0; row < list->model()->rowCount(); ++row) {
                const QModelIndex index = list->model()->index(row, 0);
                if (index.data(TeamMemberRowDelegate::kSubtitleRole).toString().contains(mobile))
                    return {list, index};
            }
        }
        return {};
    }
    bool memberShown(const QString& mobile) { return bool(memberRow(mobile)); }
    // Whether the member's row draws its menu button.
    bool hasMenu(const QString& mobile)
    {
        const testing::ShownRow row = memberRow(mobile);
        return row &&
               !row.list->buttonRect(row.index, TeamMemberRowDelegate::kMenuButton).isEmpty();
    }
    void openMemberMenu(const QString& mobile)
    {
        const testing::ShownRow row = memberRow(mobile);
        ASSERT_TRUE(row) << mobile.toStdString();
        ASSERT_TRUE(testing::clickShownRowButton(row.index.data(PagedListView::kKeyRole).toString(),
                                                 TeamMemberRowDelegate::kMenuButton, m_root.get()));
    }
};

TEST_F(AccountServicesFlowTest, ASecondDeviceSignsInWithTheCodeTheFirstOneApproves)
{
    // Both devices poll the server on one clock that the test moves on while it waits for what a
    // poll brings, instead of each waiting out its interval in real time.
    FakeClock& clock = testing::keptFakeClock(QDateTime::currentDateTime());
    restart({clockProvider.overrideWithValue(static_cast<Clock*>(&clock))});
    const auto polledUntil = [&](const std::function<bool()>& done, int limitMs) {
        return driveUntil(
            [&] {
                if (done())
                    return true;
                clock.advance(std::chrono::milliseconds(50));
                return false;
            },
            limitMs);
    };
    signInTo(kMarket, kOwnerMobile, kOwnerPassword);
    router().go(routes::kSettingsAppVersions);
    click(AppVersionsPage::kQrLoginButtonKey);
    auto* codeText = inModal<QLabel>(QrLoginApproveView::kCodeTextKey);
    ASSERT_NE(codeText, nullptr);
    ASSERT_TRUE(driveUntil([&] { return codeText->text().size() == 9; }));
    // Shown in two groups of four.
    ASSERT_EQ(codeText->text()[4], u' ');
    const QString code = codeText->text().remove(u' ');

    // The second device: its own program, keyring and preferences, on the sign-in screen.
    AppRoot second(
        std::make_unique<ProviderContainer>(testing::localScopeOverrides(
            m_standIn.baseUrl(), {clockProvider.overrideWithValue(static_cast<Clock*>(&clock))})),
        *qApp);
    second.resize(1024, 720);
    second.show();
    // Its start has settled on the sign-in screen (a restore would build that screen anew).
    ASSERT_TRUE(driveUntil([&] {
        return second.container().read(routerProvider)->location() ==
                   QStringLiteral("/login?from=%2Fhome") &&
               std::holds_alternative<AuthUnauthenticated>(
                   second.container().read(authControllerProvider));
    }));
    const auto secondFind = [&](const QString& key) {
        QWidget* found = nullptr;
        driveUntil([&] { return (found = second.findChild<QWidget*>(key)) && found->isVisible(); });
        return found;
    };
    auto* qrEntry = qobject_cast<QAbstractButton*>(secondFind(LoginPage::kQrKey));
    ASSERT_NE(qrEntry, nullptr);
    QTest::mouseClick(qrEntry, Qt::LeftButton);
    auto* field = qobject_cast<QLineEdit*>(secondFind(QrLoginClaimPage::kCodeKey));
    ASSERT_NE(field, nullptr);
    field->setFocus();
    // Typed in lower case with a gap, as a user copies it off the other screen.
    testing::typeText(field, code.left(4).toLower() + u' ' + code.mid(4).toLower());
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_NE(secondFind(QrLoginClaimPage::kWaitingKey), nullptr);

    // The first device sees the claim from a Windows device and approves it.
    auto* claimed = inModal<QLabel>(QrLoginApproveView::kClaimedKey);
    ASSERT_NE(claimed, nullptr);
    ASSERT_TRUE(polledUntil([&] { return claimed->isVisible(); }, 10000));
    EXPECT_EQ(claimed->text(), QStringLiteral("ورود با ویندوز"));
    auto* approve = inModal<QPushButton>(QrLoginApproveView::kApproveKey);
    QTest::mouseClick(approve, Qt::LeftButton);
    auto* done = inModal<QPushButton>(QrLoginApproveView::kMessageButtonKey);
    ASSERT_TRUE(driveUntil([&] { return done && done->isVisible(); }));
    EXPECT_EQ(done->text(), QStringLiteral("بستن"));

    // The second device is signed in as the same user: the same businesses.
    const AuthState first = program().read(authControllerProvider);
    const auto& firstTenants = std::get<AuthAuthenticated>(first).tenants;
    ASSERT_FALSE(firstTenants.empty());
    ASSERT_TRUE(polledUntil(
        [&] {
            const AuthState state = second.container().read(authControllerProvider);
            const auto* signedIn = std::get_if<AuthAuthenticated>(&state);
            return signedIn && signedIn->tenants == firstTenants;
        },
        15000))
        << "second device at " << second.container().read(routerProvider)->location().toStdString()
        << ", state " << second.container().read(authControllerProvider).index();
    QTest::mouseClick(done, Qt::LeftButton);
    EXPECT_TRUE(driveUntil([] { return !modalOpen(); }));
}

TEST_F(AccountServicesFlowTest, AMemberIsAddedGivenAnotherRoleAndRemoved)
{
    signInTo(kMarket, kOwnerMobile, kOwnerPassword);
    router().go(routes::kTeam);
    ASSERT_TRUE(driveUntil([&] { return memberShown(kOwnerMobile); }));
    // The owner has no menu; the staff member has one.
    EXPECT_FALSE(hasMenu(kOwnerMobile));
    ASSERT_TRUE(memberShown(kDemoMobile));
    EXPECT_TRUE(hasMenu(kDemoMobile));

    const QString mobile = QStringLiteral("09125550101");
    click(TeamPage::kAddKey);
    auto* mobileField = inModal<QLineEdit>(TeamAddSheet::kMobileKey);
    ASSERT_NE(mobileField, nullptr);
    mobileField->setFocus();
    // Persian digits, as a Persian keyboard gives them.
    testing::typeText(mobileField, QStringLiteral("۰۹۱۲۵۵۵۰۱۰۱"));
    auto* role = inModal<QComboBox>(TeamAddSheet::kRoleKey);
    role->setCurrentIndex(role->findData(QStringLiteral("seller")));
    // A number new to the hub needs a name and a first password: the server says so in the form.
    QTest::mouseClick(inModal<QPushButton>(TeamAddSheet::kSaveKey), Qt::LeftButton);
    auto* error = inModal<QLabel>(TeamAddSheet::kErrorKey);
    ASSERT_TRUE(driveUntil([&] { return error->isVisible(); }));
    EXPECT_EQ(error->text(), QStringLiteral("برای کاربر جدید نام لازم است."));
    inModal<QLineEdit>(TeamAddSheet::kNameKey)->setText(QStringLiteral("سارا کریمی"));
    inModal<QLineEdit>(TeamAddSheet::kPasswordKey)->setText(QStringLiteral("first-pass-1"));
    QTest::mouseClick(inModal<QPushButton>(TeamAddSheet::kSaveKey), Qt::LeftButton);
    ASSERT_TRUE(driveUntil([] { return !modalOpen(); }));
    EXPECT_TRUE(snackShows(TeamPage::kAddedText));
    ASSERT_TRUE(driveUntil([&] { return memberShown(mobile); }));
    const auto labelOf = [&] {
        const testing::ShownRow row = memberRow(mobile);
        return row ? row.index.data(Qt::DisplayRole).toString() +
                         row.index.data(TeamMemberRowDelegate::kSubtitleRole).toString()
                   : QString();
    };
    EXPECT_TRUE(labelOf().contains(QStringLiteral("فروشنده")));

    // Adding the same number again is refused in the form, which keeps what was typed.
    click(TeamPage::kAddKey);
    mobileField = inModal<QLineEdit>(TeamAddSheet::kMobileKey);
    mobileField->setFocus();
    testing::typeText(mobileField, mobile);
    QTest::mouseClick(inModal<QPushButton>(TeamAddSheet::kSaveKey), Qt::LeftButton);
    error = inModal<QLabel>(TeamAddSheet::kErrorKey);
    ASSERT_TRUE(driveUntil([&] { return error->isVisible(); }));
    EXPECT_EQ(
        error->text(),
        QStringLiteral("این شماره از قبل عضو این کسب‌وکار است."));
    EXPECT_EQ(inModal<QLineEdit>(TeamAddSheet::kMobileKey)->text(), mobile);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    ASSERT_TRUE(driveUntil([] { return !modalOpen(); }));

    // Another role.
    openMemberMenu(mobile);
    chooseOnMenu(QStringLiteral("team-role-accountant"));
    EXPECT_TRUE(snackShows(QStringLiteral("نقش تغییر کرد.")));
    ASSERT_TRUE(driveUntil([&] { return labelOf().contains(QStringLiteral("حسابدار")); }));

    // Removed after the confirmation.
    openMemberMenu(mobile);
    chooseOnMenu(QStringLiteral("team-remove"));
    QTest::mouseClick(inModal<QAbstractButton>(QStringLiteral("team-remove-confirm")),
                      Qt::LeftButton);
    // Gone from the list read again, where the owner stays (not merely a list still loading).
    EXPECT_TRUE(driveUntil([&] { return !memberShown(mobile) && memberShown(kOwnerMobile); }));
}

TEST_F(AccountServicesFlowTest, TheDigestIsNotOfferedOnThisDesktopWhichGetsNoPush)
{
    signInTo(kMarket, kOwnerMobile, kOwnerPassword);
    router().go(routes::kNotifications);
    NotificationSettingsPage* page = nullptr;
    ASSERT_TRUE(driveUntil([&] {
        return (page = qobject_cast<NotificationSettingsPage*>(router().currentPage())) != nullptr;
    }));
    ASSERT_NE(visible(NotificationSettingsPage::kUnavailableKey), nullptr);
    const auto* digest = page->findChild<QWidget*>(NotificationSettingsPage::kSwitchKey);
    EXPECT_TRUE(!digest || !digest->isVisible()) << "a switch that could only be refused";
    EXPECT_FALSE(modalOpen()) << "no leave asked for";
}

// Push messaging that delivers, on a device whose user refused leave to notify.
class RefusedMessaging final : public PushMessagingClient
{
public:
    QCoro::Task<> initialize() override { co_return; }
    QCoro::Task<std::optional<QString>> getToken() override { co_return std::nullopt; }
    QCoro::Task<> deleteToken() override { co_return; }
    PushSubscription onTokenRefresh(Listener<QString>) override { return {}; }
    PushSubscription onMessage(Listener<PushMessage>) override { return {}; }
    PushSubscription onMessageOpenedApp(Listener<PushMessage>) override { return {}; }
    QCoro::Task<std::optional<PushMessage>> getInitialMessage() override { co_return std::nullopt; }
    QCoro::Task<bool> requestPermission() override { co_return false; }
    QCoro::Task<PushPermissionStatus> permissionStatus() override
    {
        co_return PushPermissionStatus::denied;
    }
};

class RefusedPushFlowTest : public AccountServicesFlowTest
{
protected:
    RefusedPushFlowTest()
        : AccountServicesFlowTest({pushMessagingClientProvider.overrideWithValue(
              std::shared_ptr<PushMessagingClient>(std::make_shared<RefusedMessaging>()))})
    {
    }
};

TEST_F(RefusedPushFlowTest, TheDigestStaysOffWithoutLeaveToNotify)
{
    signInTo(kMarket, kOwnerMobile, kOwnerPassword);
    // Asked once already on this device: the system's answer stands.
    testing::syncAwait(program()
                           .read(sharedPreferencesProvider)
                           ->setBool(PushNotificationService::kPermissionRequestedKey, true));
    router().go(routes::kNotifications);
    auto* digest = visible<QAbstractButton>(NotificationSettingsPage::kSwitchKey);
    ASSERT_NE(digest, nullptr);
    EXPECT_FALSE(digest->isChecked());
    QTest::mouseClick(digest, Qt::LeftButton);
    EXPECT_TRUE(snackShows(NotificationSettingsPage::kNoPermissionText));
    ASSERT_TRUE(driveUntil([&] { return digest->isEnabled(); }));
    EXPECT_FALSE(digest->isChecked());
    const auto preferences =
        program().read(userPreferencesControllerProvider.notifier()).preferences();
    ASSERT_TRUE(preferences);
    EXPECT_FALSE(preferences->overdueDigest);
}

} // namespace
} // namespace orvane::account_services_test
