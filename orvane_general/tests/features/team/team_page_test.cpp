// The team page on its own against a scripted hub: who sees the lock message instead of the list,
// which member gets which menu entries, and a removal dismissed at its question.

#include "auth/auth_controller.h"
#include "auth/auth_providers.h"
#include "features/team/team_page.h"
#include "support/banner_fixture.h"

#include <QAbstractButton>
#include <QMenu>
#include <QToolButton>

namespace orvane::banners_test::team {
namespace {

const char* const kMembers = R"({"data":[
    {"id":1,"name":"مریم","mobile":"09120000000","role":"owner","role_label":"مالک"},
    {"id":2,"name":"علی","mobile":"09121111111","role":"seller","role_label":"فروشنده"}],
  "assignable_roles":[{"value":"seller","label":"فروشنده"},{"value":"accountant","label":"حسابدار"}]})";

class TeamPageTest : public BannerFixture
{
protected:
    void open(QStringList permissions)
    {
        server.setHandler([permissions](const testing::TestRequest& request) {
            if (request.path == "/api/me/preferences") {
                Json list = Json::array();
                for (const QString& permission : permissions)
                    list.push_back(permission.toStdString());
                return testing::TestResponse(200, Json{{"data",
                                                        {{"role", "owner"},
                                                         {"permissions", list},
                                                         {"app_view", "business"},
                                                         {"welcome_completed", true}}}}
                                                      .dump());
            }
            if (request.path == "/api/tenants/7/members")
                return testing::TestResponse(200, kMembers);
            return testing::TestResponse(404, "{}");
        });
        makeContainer();
        container->read(authControllerProvider.notifier())
            .setState(AuthAuthenticated{
                {Tenant{7, QStringLiteral("فروشگاه"), TenantStatus::active, TenantRole::owner}},
                7});
        page = new TeamPage(*container);
        place(page);
    }
    int requestsTo(const std::string& method, const std::string& path)
    {
        int count = 0;
        for (const auto& request : server.requests())
            count += request.method == method && request.path == path;
        return count;
    }
    QMenu* openMenu()
    {
        QMenu* menu = nullptr;
        driveUntil([&] {
            for (QWidget* top : QApplication::topLevelWidgets())
                if ((menu = qobject_cast<QMenu*>(top)) && menu->isVisible())
                    return true;
            return false;
        });
        return menu;
    }
    TeamPage* page = nullptr;
};

// The list may load while the preferences still load; once they say no, only the lock shows.
TEST_F(TeamPageTest, WithoutLeaveToManageOnlyTheLockShows)
{
    open({QStringLiteral("reports.view")});
    const auto lockShown = [&] {
        for (QLabel* message : page->findChildren<QLabel*>(QStringLiteral("empty-state-message")))
            if (message->isVisible() && message->text() == TeamPage::kLockedText)
                return true;
        return false;
    };
    ASSERT_TRUE(driveUntil(lockShown));
    processEvents();
    EXPECT_TRUE(lockShown());
    EXPECT_FALSE(page->findChild<QWidget*>(TeamPage::kAddKey)->isVisible());
    EXPECT_EQ(page->findChild<QWidget*>(TeamPage::memberKey(2)) &&
                  page->findChild<QWidget*>(TeamPage::memberKey(2))->isVisible(),
              false);
}

TEST_F(TeamPageTest, TheOwnerHasNoMenuAndOthersGetTheOtherRolesAndRemoval)
{
    open({QStringLiteral("team.manage")});
    QWidget* owner = nullptr;
    QWidget* seller = nullptr;
    ASSERT_TRUE(driveUntil([&] {
        owner = page->findChild<QWidget*>(TeamPage::memberKey(1));
        seller = page->findChild<QWidget*>(TeamPage::memberKey(2));
        return owner && seller && seller->isVisible();
    }));
    EXPECT_EQ(owner->findChild<QToolButton*>(), nullptr);
    EXPECT_TRUE(page->findChild<QWidget*>(TeamPage::kAddKey)->isVisible());

    QTest::mouseClick(seller->findChild<QToolButton*>(TeamPage::menuKey(2)), Qt::LeftButton);
    QMenu* menu = openMenu();
    ASSERT_NE(menu, nullptr);
    QStringList entries;
    for (QAction* action : menu->actions())
        entries << action->text();
    EXPECT_EQ(entries, (QStringList{QStringLiteral("تبدیل به حسابدار"), TeamPage::kRemoveEntry}));

    // Asked to remove, then dismissed: nothing is removed.
    QAction* remove = menu->actions().back();
    menu->close();
    remove->trigger();
    auto* cancel = [&]() -> QAbstractButton* {
        QAbstractButton* found = nullptr;
        driveUntil([&] {
            return (found = inModal<QAbstractButton>(QStringLiteral("team-remove-cancel"))) !=
                   nullptr;
        });
        return found;
    }();
    ASSERT_NE(cancel, nullptr);
    QTest::mouseClick(cancel, Qt::LeftButton);
    settle();
    EXPECT_EQ(requestsTo("DELETE", "/api/tenants/7/members/2"), 0);
}

} // namespace
} // namespace orvane::banners_test::team
