// The account menu: its entries by preferences, portal accounts, card terminal and update, what
// each entry does, and signing out only after a confirmed dialog.

#include "auth/auth_controller.h"
#include "auth/auth_providers.h"
#include "auth/auth_state.h"
#include "portal/portal_providers.h"
#include "pos_terminal/pos_terminal_providers.h"
#include "preferences/preferences_providers.h"
#include "preferences/user_preferences_controller.h"
#include "preferences/user_preferences_state.h"
#include "support/banner_fixture.h"
#include "version/version_check_controller.h"
#include "version/version_check_state.h"
#include "version/version_providers.h"
#include "widgets/account_menu_button.h"
#include "widgets/theme_application.h"

#include <QApplication>
#include <QMenu>
#include <QPushButton>
#include <QTest>

namespace orvane::banners_test {
namespace {

using testing::TestRequest;
using testing::TestResponse;

// Fields other than the permissions and the view keep their defaults. An empty list still means
// loaded preferences, which is not the same as having none: the "noPermissions" case below shows
// the switch-view entry, while "loading" does not.
UserPreferences preferencesWith(std::initializer_list<QString> granted,
                                AppView view = AppView::business)
{
    UserPreferences preferences;
    preferences.permissions = QSet<QString>(granted);
    preferences.appView = view;
    return preferences;
}

// Keeps the order of the entries, so one list comparison catches a missing, an extra and a
// misplaced entry alike. Labels, icons and badges are left to AccountMenuEntryTexts.
QStringList keysOf(const std::vector<AccountMenuEntry>& entries)
{
    QStringList keys;
    for (const AccountMenuEntry& entry : entries)
        keys << entry.key;
    return keys;
}

// The same string is the key of an entry, the object name of its action and the object name of its
// row, so a constant here serves keysOf(), shownKeys() and row(). These four appear in all the
// lists expected below.
const QString kProfile = QStringLiteral("account-menu-profile");
const QString kSettings = QStringLiteral("account-menu-settings");
const QString kVersions = QStringLiteral("account-menu-app-versions");
const QString kSignOut = QStringLiteral("account-menu-sign-out");

// One set of inputs with the exact keys it must give. The cases fill AccountMenuInputs by
// position: the preferences, the number of portal accounts, then whether there is a card terminal.
// A field put in before these would shift the values.
struct EntriesCase
{
    // Becomes the last part of the test's name, so it must be unique within the suite and hold
    // just letters, digits and underscores.
    const char* name;
    AccountMenuInputs inputs;
    QStringList keys;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// EntriesCase. Without it a failure would print the bytes of the struct.
void PrintTo(const EntriesCase& c, std::ostream* os)
{
    *os << c.name;
}

class AccountMenuEntries : public ::testing::TestWithParam<EntriesCase>
{
};

// Calls accountMenuEntries() straight from the inputs, so the rules of the menu are checked
// without a window, a server or a container.
TEST_P(AccountMenuEntries, FollowTheirConditionsInOrder)
{
    EXPECT_EQ(keysOf(accountMenuEntries(GetParam().inputs)), GetParam().keys);
}

// In "everyPermission" the loaded preferences bring switch-view, the reports permission
// notifications, the count of 1 my-accounts and the team permission team; with the four fixed
// entries that makes eight. "teamWithoutReports" drops the reports permission and has a count of
// 0, so notifications and my-accounts go.
INSTANTIATE_TEST_SUITE_P(
    Inputs, AccountMenuEntries,
    ::testing::Values(
        // Only these four are certain while the preferences load.
        EntriesCase{"loading", {}, {kProfile, kSettings, kVersions, kSignOut}},
        EntriesCase{"loadingWithAccountsAndTerminal",
                    {std::nullopt, 2, true, false},
                    {QStringLiteral("account-menu-my-accounts"), kProfile, kSettings,
                     QStringLiteral("account-menu-pos-terminal"), kVersions, kSignOut}},
        EntriesCase{"everyPermission",
                    {preferencesWith({permissions::kReportsView, permissions::kTeamManage}), 1,
                     false, false},
                    {QStringLiteral("account-menu-switch-view"),
                     QStringLiteral("account-menu-notifications"),
                     QStringLiteral("account-menu-my-accounts"), kProfile,
                     QStringLiteral("account-menu-team"), kSettings, kVersions, kSignOut}},
        EntriesCase{"teamWithoutReports",
                    {preferencesWith({permissions::kTeamManage}), 0, false, false},
                    {QStringLiteral("account-menu-switch-view"), kProfile,
                     QStringLiteral("account-menu-team"), kSettings, kVersions, kSignOut}},
        EntriesCase{"noPermissions",
                    {preferencesWith({}), 0, false, false},
                    {QStringLiteral("account-menu-switch-view"), kProfile, kSettings, kVersions,
                     kSignOut}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AccountMenuEntryTexts, FollowTheViewAndTheUpdate)
{
    // Looks an entry up by its key, so these checks do not depend on its position.
    const auto entry = [](const AccountMenuInputs& inputs, const QString& key) {
        for (const AccountMenuEntry& e : accountMenuEntries(inputs))
            if (e.key == key)
                return e;
        // A missing key is recorded as a failure, and a default entry is returned so that the
        // later checks still have an object to read.
        ADD_FAILURE() << "no " << key.toStdString();
        return AccountMenuEntry{};
    };
    // The label names the view the entry leads to, which is the opposite of the current one:
    // accounting offers business, and business offers accounting.
    const QString switchKey = QStringLiteral("account-menu-switch-view");
    EXPECT_EQ(entry({preferencesWith({}, AppView::accounting)}, switchKey).label,
              QStringLiteral("رفتن به نمای کسب‌وکار"));
    EXPECT_EQ(entry({preferencesWith({}, AppView::business)}, switchKey).label,
              QStringLiteral("رفتن به نمای حسابداری"));

    // Empty inputs stand for no update. The same key is looked up again below with just
    // updateAvailable set, so the longer label and the badge can come from that flag alone.
    const AccountMenuEntry current = entry({}, kVersions);
    EXPECT_EQ(current.label, QStringLiteral("دانلود و نسخه‌ها"));
    EXPECT_FALSE(current.badge);
    AccountMenuInputs updating;
    updating.updateAvailable = true;
    const AccountMenuEntry waiting = entry(updating, kVersions);
    EXPECT_EQ(waiting.label,
              QStringLiteral("دانلود و نسخه‌ها (نسخه‌ی جدید)"));
    EXPECT_TRUE(waiting.badge);

    const AccountMenuEntry signOut = entry({}, kSignOut);
    EXPECT_TRUE(signOut.danger);
    EXPECT_EQ(signOut.icon, QStringLiteral("logout"));
}

// Preferences that change only when the test says so.
class HeldPreferences : public UserPreferencesController
{
public:
    // Starts no request and stays at loading, so a test sees the entries that need preferences
    // only after it calls setPreferences().
    UserPreferencesState build(Ref&) override { return UserPreferencesLoading{}; }
};

// Adds a signed-in session and a placed button to BannerFixture, which supplies the server,
// window, router and container. A test calls build() before the helpers below, since they use the
// button; what the server should answer when the button appears has to be set before that call.
class AccountMenuTest : public BannerFixture
{
protected:
    AccountMenuTest()
    {
        // portalAnswer is read when a request comes in, not when the handler is set, so a test can
        // change it up to build(). Other paths, the logout among them, get an empty success.
        server.setHandler([this](const TestRequest& request) {
            if (request.path == "/api/portal/accounts")
                return portalAnswer;
            return TestResponse(200, "{}");
        });
    }
    // The handler reaches portalAnswer through `this`. Stopping the server in this destructor's
    // body ends its use before the members are destroyed.
    ~AccountMenuTest() override { server.stop(); }

    void build(std::vector<Override> extra = {})
    {
        // Goes after the caller's own overrides, in the same list, because the container takes
        // them all when it is made.
        extra.push_back(userPreferencesControllerProvider.overrideWith(
            [] { return std::make_shared<HeldPreferences>(); }));
        makeContainer(std::move(extra));
        // Puts the session in place directly instead of signing in through the server. It must
        // come before the button: without a session the portal count is zero and no request is
        // sent. The active business, 1, is the id of the one tenant listed.
        container->read(authControllerProvider.notifier())
            .setState(AuthAuthenticated{
                {Tenant{1, QStringLiteral("فروشگاه"), TenantStatus::active, TenantRole::owner}},
                1});
        button = new AccountMenuButton(*container);
        place(button);
        // The count is asked for as soon as the button exists.
        ASSERT_TRUE(
            driveUntil([&] { return !container->read(portalAccountCountProvider).isLoading(); }));
    }

    // Sets the state in the container that build() made, so it cannot be called earlier. It runs
    // no events itself; the next open() does.
    void setPreferences(UserPreferencesState state)
    {
        container->read(userPreferencesControllerProvider.notifier()).setState(std::move(state));
    }

    // Relies on the click returning while the menu is still up; a menu that ran its own loop would
    // hold the test here. The result is null when the button has no menu, which shownKeys() and
    // row() allow for.
    QMenu* open()
    {
        QTest::mouseClick(button, Qt::LeftButton);
        processEvents();
        return button->menu();
    }
    QStringList shownKeys()
    {
        // Opens the menu, reads the object names of its actions in menu order and closes it again,
        // so that a test can call this after each change of state. With no menu the list is empty.
        QMenu* menu = open();
        QStringList keys;
        if (menu) {
            for (QAction* action : menu->actions())
                keys << action->objectName();
            menu->close();
            processEvents();
        }
        return keys;
    }
    // Finds a row by its object name inside the menu, so the menu must have been opened first.
    // Null means no menu or no such row; tests that click a row assert on it where the row is what
    // they check.
    QWidget* row(const QString& key) const
    {
        return button->menu() ? button->menu()->findChild<QWidget*>(key) : nullptr;
    }
    // An empty string stands for a missing row as well as a missing label, so comparing with a
    // real text fails in both cases.
    QString rowLabel(const QString& key) const
    {
        QWidget* found = row(key);
        auto* label =
            found ? found->findChild<QLabel*>(QStringLiteral("account-menu-label")) : nullptr;
        return label ? label->text() : QString();
    }
    // False can also mean that the row or its icon is missing, or that the property was never set.
    // Check rowLabel() first to know that the row is there.
    bool rowBadge(const QString& key) const
    {
        QWidget* found = row(key);
        auto* icon =
            found ? found->findChild<QLabel*>(QStringLiteral("account-menu-icon")) : nullptr;
        return icon && icon->property("badge").toBool();
    }

    // An empty list by default, which means a count of 0 and no my-accounts entry.
    TestResponse portalAnswer{200, R"({"data":[]})"};
    // Null until build(). A test that builds twice deletes the first button in between.
    AccountMenuButton* button = nullptr;
};

TEST_F(AccountMenuTest, TheButton)
{
    build();
    EXPECT_EQ(button->objectName(), QStringLiteral("account-menu-button"));
    EXPECT_EQ(button->toolTip(), QStringLiteral("حساب کاربری"));
    EXPECT_FALSE(button->icon().isNull());
}

TEST_F(AccountMenuTest, PermissionEntriesWaitForLoadedPreferences)
{
    build();
    EXPECT_EQ(shownKeys(), QStringList({kProfile, kSettings, kVersions, kSignOut}));

    // Team management without reports: team and switch-view appear, notifications do not.
    setPreferences(UserPreferencesLoaded{preferencesWith({permissions::kTeamManage})});
    EXPECT_EQ(shownKeys(),
              QStringList({QStringLiteral("account-menu-switch-view"), kProfile,
                           QStringLiteral("account-menu-team"), kSettings, kVersions, kSignOut}));

    // Failed preferences grant nothing here, unlike the screens' permission checks.
    setPreferences(UserPreferencesFailed{QStringLiteral("خطا")});
    // Back to the four entries shown while loading; even switch-view, which needs no permission,
    // goes when the preferences fail.
    EXPECT_EQ(shownKeys(), QStringList({kProfile, kSettings, kVersions, kSignOut}));
}

TEST_F(AccountMenuTest, MyAccountsFollowsThePortalCount)
{
    struct Case
    {
        const char* name;
        TestResponse answer;
        bool shown;
    };
    const std::vector<Case> cases{
        {"oneAccount",
         {200, R"({"data":[{"id":"a1","shop_name":"کافه","balance":{"net":-5,"direction":"x"}}]})"},
         true},
        {"none", {200, R"({"data":[]})"}, false},
        {"portalRefuses", {403, R"({"message":"دسترسی ندارید."})"}, false},
        // A failure that is not the portal's leaves the count failed: still no entry.
        {"unreadable", {200, R"({"data":[{"id":7}]})"}, false},
    };
    // The answer must be in place before build(), because the new button asks for the count at
    // once.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        portalAnswer = c.answer;
        build();
        EXPECT_EQ(shownKeys().contains(QStringLiteral("account-menu-my-accounts")), c.shown);
        // This button was made on the container of this pass, so it goes before the next build()
        // makes another one.
        delete button;
    }
}

TEST_F(AccountMenuTest, ThePortalCountIsZeroWithoutASessionAndSendsNothing)
{
    // Skips build(), which would sign in. What remains is a container with no session.
    makeContainer();
    ASSERT_TRUE(
        driveUntil([&] { return !container->read(portalAccountCountProvider).isLoading(); }));
    // The count is a proper value of zero and not an error, and the request count below shows that
    // it was settled without the server.
    EXPECT_EQ(container->read(portalAccountCountProvider).value(), 0);
    EXPECT_EQ(server.requestCount(), 0);
}

TEST_F(AccountMenuTest, TheCardTerminalEntryNeedsATerminal)
{
    build();
    // This desktop has none, and says so at once.
    const AsyncValue<bool> desktop = container->read(smartPosAvailableProvider);
    // No events run between the read and this check, so an answer that came later would fail here.
    ASSERT_FALSE(desktop.isLoading());
    EXPECT_FALSE(desktop.value());
    EXPECT_FALSE(shownKeys().contains(QStringLiteral("account-menu-pos-terminal")));
    delete button;

    // The override stands in for a device with a terminal; the entry depends on this provider's
    // value alone.
    build({smartPosAvailableProvider.overrideWithValue(true)});
    EXPECT_TRUE(shownKeys().contains(QStringLiteral("account-menu-pos-terminal")));
}

TEST_F(AccountMenuTest, TheVersionsEntryTellsOfAnUpdate)
{
    struct Case
    {
        const char* name;
        VersionCheckState state;
        bool waiting;
    };
    // The same offer serves two cases. Putting it off with asDismissed() must not clear the longer
    // label or the badge, so "offered" and "putOff" expect the same menu.
    VersionCheckUpdateAvailable offered;
    offered.version = QStringLiteral("1.4.0");
    offered.buildNumber = 140;
    const std::vector<Case> cases{
        {"nothingNewer", VersionCheckOk{}, false},
        {"offered", offered, true},
        {"putOff", offered.asDismissed(), true},
        {"required", VersionCheckUpdateRequired{}, true},
    };
    // One button serves all the cases, which also shows that a change of version state reaches a
    // menu opened afterwards.
    build();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        container->read(versionCheckControllerProvider.notifier()).setState(c.state);
        open();
        EXPECT_EQ(rowLabel(kVersions),
                  c.waiting
                      ? QStringLiteral("دانلود و نسخه‌ها (نسخه‌ی جدید)")
                      : QStringLiteral("دانلود و نسخه‌ها"));
        // Checked after the label, since rowBadge() also gives false for a missing row.
        EXPECT_EQ(rowBadge(kVersions), c.waiting);
        button->menu()->close();
        processEvents();
    }
}

// Where a press on `key` must lead. `stack` lists the router's pages from the bottom up, which
// tells a pushed page from one that replaced the others.
struct DispatchCase
{
    const char* name;
    QString key;
    QString location;
    QStringList stack;
};

void PrintTo(const DispatchCase& c, std::ostream* os)
{
    *os << c.name;
}

// AccountMenuTest is already a GoogleTest fixture, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class AccountMenuDispatch : public AccountMenuTest,
                            public ::testing::WithParamInterface<DispatchCase>
{
};

TEST_P(AccountMenuDispatch, EachEntryLeadsToItsPage)
{
    const DispatchCase& c = GetParam();
    // One account, a terminal and both permissions together make sure that the row exists
    // whichever case runs.
    portalAnswer =
        TestResponse(200, R"({"data":[{"id":"a","shop_name":"s","balance":{"net":0}}]})");
    build({smartPosAvailableProvider.overrideWithValue(true)});
    setPreferences(UserPreferencesLoaded{
        preferencesWith({permissions::kReportsView, permissions::kTeamManage})});
    // The expected stacks all build on this one page, so a different start would make them
    // meaningless.
    ASSERT_EQ(router().stack(), QStringList({"/home"}));

    open();
    QWidget* entry = row(c.key);
    ASSERT_NE(entry, nullptr);
    QTest::mouseClick(entry, Qt::LeftButton);
    ASSERT_TRUE(driveUntil([&] { return router().location() == c.location; }));
    EXPECT_EQ(router().stack(), c.stack);
    // The menu may be gone or merely hidden after the choice; either counts as closed.
    EXPECT_TRUE(!button->menu() || !button->menu()->isVisible());
}

// Switch view and sign out are absent here because they have tests of their own below.
INSTANTIATE_TEST_SUITE_P(
    Entries, AccountMenuDispatch,
    ::testing::Values(
        // Pushed over the page the menu was opened on, so back returns there.
        DispatchCase{"notifications",
                     QStringLiteral("account-menu-notifications"),
                     "/notifications",
                     {"/home", "/notifications"}},
        DispatchCase{"myAccounts",
                     QStringLiteral("account-menu-my-accounts"),
                     "/my-accounts",
                     {"/home", "/my-accounts"}},
        DispatchCase{"profile", kProfile, "/account", {"/home", "/account"}},
        DispatchCase{"team", QStringLiteral("account-menu-team"), "/team", {"/home", "/team"}},
        DispatchCase{"posTerminal",
                     QStringLiteral("account-menu-pos-terminal"),
                     "/settings/pos-terminal",
                     {"/home", "/settings/pos-terminal"}},
        DispatchCase{
            "versions", kVersions, "/settings/app-versions", {"/home", "/settings/app-versions"}},
        // Settings takes the place of the whole stack.
        DispatchCase{"settings", kSettings, "/settings/invoicing", {"/settings/invoicing"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The menu stays inside the right-to-left window whichever edge the button sits at, and is
// opaque to its very corners: without a compositor a see-through corner shows black.
TEST_F(AccountMenuTest, TheMenuOpensInsideTheWindowOpaqueToItsCorners)
{
    // The theme changes the application object, which the other tests in this process share, so
    // the font and palette are kept here and put back at the end.
    const QFont font = QApplication::font();
    const QPalette palette = QApplication::palette();
    applyOrvaneTheme(*qApp, buildOrvaneTheme());
    build();
    window.setGeometry(350, 100, 440, 600);
    for (const Qt::Alignment edge : {Qt::AlignLeft, Qt::AlignRight}) {
        SCOPED_TRACE(edge == Qt::AlignLeft ? "at the left edge" : "at the right edge");
        // In a right-to-left layout Qt swaps left and right; AlignAbsolute stops that, so the
        // button really goes to the edge named in the trace.
        window.layout()->setAlignment(button, edge | Qt::AlignTop | Qt::AlignAbsolute);
        processEvents();
        QMenu* menu = open();
        ASSERT_NE(menu, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
        // A menu is a window of its own with its geometry in screen coordinates, so the window and
        // the button are mapped to the screen before comparing.
        const QRect inside(window.mapToGlobal(QPoint(0, 0)), window.size());
        const QRect opener(button->mapToGlobal(QPoint(0, 0)), button->size());
        EXPECT_TRUE(inside.contains(menu->geometry()))
            << menu->geometry().left() << "-" << menu->geometry().right();
        // QRect::bottom() is the last row inside the rectangle. A button at 100 with a height of
        // 40 ends at 139, and the menu must start at 140, with neither gap nor overlap.
        EXPECT_EQ(menu->geometry().top(), opener.bottom() + 1);

        EXPECT_FALSE(menu->testAttribute(Qt::WA_TranslucentBackground));
        const QImage picture = menu->grab().toImage();
        for (const QPoint corner :
             {QPoint(0, 0), QPoint(picture.width() - 1, 0), QPoint(0, picture.height() - 1),
              QPoint(picture.width() - 1, picture.height() - 1)})
            EXPECT_EQ(qAlpha(picture.pixel(corner)), 255) << "a see-through corner";
        EXPECT_EQ(qAlpha(picture.pixel(picture.width() / 2, picture.height() / 2)), 255);
        menu->close();
        processEvents();
    }
    qApp->setStyleSheet(QString());
    QApplication::setPalette(palette);
    QApplication::setFont(font);
}

TEST_F(AccountMenuTest, TheKeyboardOpensAndChoosesAnEntry)
{
    build();
    button->setFocus();
    QTest::keyClick(button, Qt::Key_Space);
    processEvents();
    QMenu* menu = button->menu();
    ASSERT_NE(menu, nullptr);
    // While the preferences load, the profile is the first entry.
    QTest::keyClick(menu, Qt::Key_Down);
    // The first Down selects the profile and the second the settings, so Return must lead to the
    // invoicing page.
    ASSERT_NE(menu->activeAction(), nullptr);
    EXPECT_EQ(menu->activeAction()->objectName(), kProfile);
    QTest::keyClick(menu, Qt::Key_Down);
    EXPECT_EQ(menu->activeAction()->objectName(), kSettings);
    QTest::keyClick(menu, Qt::Key_Return);
    ASSERT_TRUE(driveUntil([&] { return router().location() == "/settings/invoicing"; }));
}

TEST_F(AccountMenuTest, SwitchingTheViewGoesToTheOtherOne)
{
    // Replaces the fixture's handler before build(), since the PATCH needs an answer naming the
    // new view. The portal accounts get the empty list.
    server.setHandler([](const TestRequest& request) {
        if (request.method == "PATCH")
            return TestResponse(200, R"({"data":{"app_view":"business"}})");
        return TestResponse(200, R"({"data":[]})");
    });
    build();
    // Starting from accounting makes business the target, which matches the scripted answer and
    // the body checked below.
    setPreferences(UserPreferencesLoaded{preferencesWith({}, AppView::accounting)});
    open();
    QTest::mouseClick(row(QStringLiteral("account-menu-switch-view")), Qt::LeftButton);
    ASSERT_TRUE(driveUntil([&] { return host.current() != nullptr; }));
    EXPECT_TRUE(
        snackText().startsWith(QStringLiteral("نمای کسب‌وکار فعال شد.")));
    const auto requests = server.requests();
    // The button's own request for the portal accounts is in the list too, so the PATCH is found
    // by its method and not by its place.
    const auto patch = std::find_if(requests.begin(), requests.end(),
                                    [](const TestRequest& r) { return r.method == "PATCH"; });
    ASSERT_NE(patch, requests.end());
    EXPECT_EQ(patch->body, R"({"app_view":"business"})");
}

// The ways to close the dialog that the test tries. The first three must leave the session as it
// was.
enum class Answer { barrierTap, escape, cancel, confirm };

struct SignOutCase
{
    const char* name;
    Answer answer;
    bool signsOut;
};

void PrintTo(const SignOutCase& c, std::ostream* os)
{
    *os << c.name;
}

class AccountMenuSignOut : public AccountMenuTest, public ::testing::WithParamInterface<SignOutCase>
{
};

TEST_P(AccountMenuSignOut, OnlyAConfirmedDialogSignsOut)
{
    const SignOutCase& c = GetParam();
    build();
    open();
    QWidget* entry = row(kSignOut);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(rowLabel(kSignOut), QStringLiteral("خروج"));
    QTest::mouseClick(entry, Qt::LeftButton);
    ASSERT_TRUE(driveUntil([&] { return openModal() != nullptr; }));
    ASSERT_NE(inModal<QWidget>(AccountMenuButton::kDialogObjectName), nullptr);
    auto* confirm = inModal<QPushButton>(AccountMenuButton::kConfirmObjectName);
    ASSERT_NE(confirm, nullptr);
    EXPECT_EQ(confirm->text(), QStringLiteral("خروج"));

    switch (c.answer) {
    case Answer::barrierTap:
        // A point near the corner of the modal layer, meant to fall outside the dialog itself.
        QTest::mouseClick(openModal(), Qt::LeftButton, {}, QPoint(5, 5));
        break;
    case Answer::escape:
        // Sent to the confirm button, to show that Escape does not confirm even from there.
        QTest::keyClick(confirm, Qt::Key_Escape);
        break;
    case Answer::cancel:
        QTest::mouseClick(inModal<QPushButton>(AccountMenuButton::kCancelObjectName),
                          Qt::LeftButton);
        break;
    case Answer::confirm:
        QTest::mouseClick(confirm, Qt::LeftButton);
        break;
    }
    ASSERT_TRUE(driveUntil([&] { return openModal() == nullptr; }));
    const auto signedOut = [&] {
        return std::holds_alternative<AuthUnauthenticated>(container->read(authControllerProvider));
    };
    if (c.signsOut) {
        ASSERT_TRUE(driveUntil(signedOut));
    } else {
        // That nothing happens cannot be waited for, so some events run first to let a wrong
        // sign-out show itself.
        processEvents(10);
        EXPECT_FALSE(signedOut());
    }
    const auto requests = server.requests();
    const bool loggedOut = std::any_of(requests.begin(), requests.end(), [](const TestRequest& r) {
        return r.path == "/api/auth/logout";
    });
    // The session and the server must agree: a dismissed dialog sends no logout request, and a
    // confirmed one does.
    EXPECT_EQ(loggedOut, c.signsOut);
}

INSTANTIATE_TEST_SUITE_P(Answers, AccountMenuSignOut,
                         ::testing::Values(SignOutCase{"tapOutside", Answer::barrierTap, false},
                                           SignOutCase{"escape", Answer::escape, false},
                                           SignOutCase{"cancel", Answer::cancel, false},
                                           SignOutCase{"confirm", Answer::confirm, true}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace orvane::banners_test
