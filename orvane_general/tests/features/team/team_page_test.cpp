// The team page on its own against a scripted hub: who sees the lock message instead of the list,
// which member gets which menu entries, and a removal dismissed at its question.

#include "auth/auth_controller.h"
#include "auth/auth_providers.h"
#include "features/team/team_member_rows.h"
#include "features/team/team_page.h"
#include "support/banner_fixture.h"
#include "support/list_rows.h"

#include <QAbstractButton>
#include <QContextMenuEvent>
#include <QMenu>

#include <cstdlib>

namespace orvane::banners_test::team {
namespace {

// A team of an owner and `staff` sellers, ids from 2.
std::string teamOf(int staff)
{
    Json members = Json::array({{{"id", 1},
                                 {"name", "مریم"},
                                 {"mobile", "09120000000"},
                                 {"role", "owner"},
                                 {"role_label", "مالک"}}});
    // The ids run from 2 to staff + 1, so 40 sellers end at id 41. Adding the id to 1000000 keeps
    // seven digits after the prefix: id 2 gets 09121000002.
    for (int id = 2; id < 2 + staff; ++id)
        members.push_back({{"id", id},
                           {"name", "همکار " + std::to_string(id)},
                           {"mobile", "0912" + std::to_string(1000000 + id)},
                           {"role", "seller"},
                           {"role_label", "فروشنده"}});
    return Json{{"data", members},
                {"assignable_roles", Json::array({{{"value", "seller"}, {"label", "فروشنده"}}})}}
        .dump();
}

// Two roles can be assigned and the seller already holds one of them, which leaves exactly one
// role to offer in that member's menu.
const char* const kMembers = R"({"data":[
    {"id":1,"name":"مریم","mobile":"09120000000","role":"owner","role_label":"مالک"},
    {"id":2,"name":"علی","mobile":"09121111111","role":"seller","role_label":"فروشنده"}],
  "assignable_roles":[{"value":"seller","label":"فروشنده"},{"value":"accountant","label":"حسابدار"}]})";

// Opens the page for tenant 7 with a chosen set of permissions, against a server that answers only
// the preferences and the member list and gives 404 to everything else. A test that needs another
// team assigns `members` before open(), or assigns it later and loads again.
class TeamPageTest : public BannerFixture
{
protected:
    void open(QStringList permissions)
    {
        // `permissions` is copied into the handler and stays fixed, while `members` is read
        // through `this` at each request, so a later change to it reaches the next load.
        server.setHandler([this, permissions](const testing::TestRequest& request) {
            if (request.path == "/api/me/preferences") {
                Json list = Json::array();
                for (const QString& permission : permissions)
                    list.push_back(permission.toStdString());
                // The role is owner in every test and only the permission list differs, so what
                // the page locks or shows follows from the permission and not from the role.
                return testing::TestResponse(200, Json{{"data",
                                                        {{"role", "owner"},
                                                         {"permissions", list},
                                                         {"app_view", "business"},
                                                         {"welcome_completed", true}}}}
                                                      .dump());
            }
            if (request.path == "/api/tenants/7/members")
                return testing::TestResponse(200, members);
            return testing::TestResponse(404, "{}");
        });
        // The handler is in place before the container and the page exist, so their first requests
        // already find their answers.
        makeContainer();
        // The session is set directly, without a login exchange. The active tenant's id, 7, has to
        // match the one in the member path above.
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
        // Both comparisons must hold for a request to count; the resulting bool adds 1 or 0.
        for (const auto& request : server.requests())
            count += request.method == method && request.path == path;
        return count;
    }
    // A popup menu is a window of its own and not found as a child of the page's list, so it is
    // searched for among the application's top-level widgets while the event loop runs.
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
    // Looked up anew on each call, because a model index must not be kept across a reload. The
    // result tests false while the member has no row, which the waits below rely on.
    testing::ShownRow row(qint64 id) const
    {
        return testing::shownRow(TeamPage::memberKey(id), page);
    }
    TeamPage* page = nullptr;
    std::string members = kMembers;
};

// The list may load while the preferences still load; once they say no, only the lock shows.
TEST_F(TeamPageTest, WithoutLeaveToManageOnlyTheLockShows)
{
    open({QStringLiteral("reports.view")});
    // Name, text and visibility must all match, so a different message under the same object name
    // does not pass for the lock.
    const auto lockShown = [&] {
        for (QLabel* message : page->findChildren<QLabel*>(QStringLiteral("empty-state-message")))
            if (message->isVisible() && message->text() == TeamPage::kLockedText)
                return true;
        return false;
    };
    ASSERT_TRUE(driveUntil(lockShown));
    // Lets further answers arrive and checks again: the lock must hold and not merely flash by.
    processEvents();
    EXPECT_TRUE(lockShown());
    EXPECT_FALSE(page->findChild<QWidget*>(TeamPage::kAddKey)->isVisible());
    EXPECT_FALSE(row(2));
}

TEST_F(TeamPageTest, TheOwnerHasNoMenuAndOthersGetTheOtherRolesAndRemoval)
{
    open({QStringLiteral("team.manage")});
    ASSERT_TRUE(driveUntil([&] { return row(1) && row(2); }));
    // An empty rectangle means that the row has no menu button to click.
    EXPECT_TRUE(
        row(1).list->buttonRect(row(1).index, TeamMemberRowDelegate::kMenuButton).isEmpty());
    EXPECT_EQ(row(2).index.data(PagedListView::kPartKeysRole).toStringList(),
              QStringList{TeamPage::menuKey(2)});
    EXPECT_TRUE(page->findChild<QWidget*>(TeamPage::kAddKey)->isVisible());

    ASSERT_TRUE(testing::clickShownRowButton(TeamPage::memberKey(2),
                                             TeamMemberRowDelegate::kMenuButton, page));
    QMenu* menu = openMenu();
    ASSERT_NE(menu, nullptr);
    QStringList entries;
    for (QAction* action : menu->actions())
        entries << action->text();
    // The seller's own role is missing from the entries: of seller and accountant only the change
    // to accountant is offered, with removal last.
    EXPECT_EQ(entries, (QStringList{QStringLiteral("تبدیل به حسابدار"), TeamPage::kRemoveEntry}));

    // Asked to remove, then dismissed: nothing is removed.
    QAction* remove = menu->actions().back();
    menu->close();
    remove->trigger();
    // The question appears only after some turns of the event loop, so its cancel button is waited
    // for; it stays null if the dialog never comes.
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
    // Gives a DELETE sent by mistake the time to reach the server, without which a count of 0
    // would prove little.
    settle();
    EXPECT_EQ(requestsTo("DELETE", "/api/tenants/7/members/2"), 0);
}

// The rows are painted: a larger team makes no more widgets. A right click opens a member's menu
// at the pointer, the owner's row has none, and Enter opens it from the keyboard.
TEST_F(TeamPageTest, RowsArePaintedAndTheirMenuOpensAtThePointerOrByEnter)
{
    members = teamOf(1);
    open({QStringLiteral("team.manage")});
    ASSERT_TRUE(driveUntil([&] { return bool(row(2)); }));
    // The baseline with two rows, taken once the list has loaded; 39 more sellers must leave this
    // number unchanged.
    const qsizetype widgets = page->findChildren<QWidget*>().size();
    members = teamOf(40);
    page->controller().load();
    // Id 41 is the last of the 40 sellers, so its row shows that the new list has replaced the old
    // one.
    ASSERT_TRUE(driveUntil([&] { return bool(row(41)); }));
    EXPECT_EQ(page->findChildren<QWidget*>().size(), widgets);

    const struct
    {
        qint64 id;
        bool menu;
    } cases[] = {{1, false}, {3, true}};
    for (const auto& each : cases) {
        SCOPED_TRACE(each.id);
        const testing::ShownRow shown = row(each.id);
        ASSERT_TRUE(shown);
        // The row has to be in view, since its rectangle is used to place the click.
        shown.list->scrollTo(shown.index);
        processEvents();
        const QRect rect = shown.list->visualRect(shown.index);
        // Two thirds across and not in the middle: with a left edge of 0 and a width of 300 the
        // click is at 200, so a menu centred on the row would not pass for one at the pointer.
        const QPoint at(rect.left() + rect.width() * 2 / 3, rect.center().y());
        // The context menu event is built by hand and sent to the viewport, with the same point
        // given both in viewport and in screen coordinates.
        QContextMenuEvent click(QContextMenuEvent::Mouse, at,
                                shown.list->viewport()->mapToGlobal(at));
        QApplication::sendEvent(shown.list->viewport(), &click);
        processEvents();
        // A single look without waiting: for the owner's row no menu is expected, and a wait for
        // one could only end by running out.
        QMenu* menu = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* open = qobject_cast<QMenu*>(top); open && open->isVisible())
                menu = open;
        ASSERT_EQ(menu != nullptr, each.menu);
        if (!menu)
            continue;
        // Its start corner at the pointer: right to left, its top right.
        const QPoint pointer = shown.list->viewport()->mapToGlobal(at);
        EXPECT_LE(std::abs(menu->geometry().top() - pointer.y()), 2);
        EXPECT_LE(std::abs(menu->geometry().right() - pointer.x()), 2);
        // Closed before going on, because the search for an open menu in the keyboard step would
        // otherwise find this one.
        menu->close();
        processEvents();
    }

    const testing::ShownRow seller = row(2);
    seller.list->setFocus(Qt::TabFocusReason);
    // Enter acts on the current row, so the seller's row is made current first.
    seller.list->setCurrentIndex(seller.index);
    QTest::keyClick(seller.list, Qt::Key_Return);
    QMenu* menu = openMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->actions().back()->text(), TeamPage::kRemoveEntry);
    menu->close();
}

} // namespace
} // namespace orvane::banners_test::team
