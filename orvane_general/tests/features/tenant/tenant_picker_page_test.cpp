/*
 * Drives the page on which a signed-in user switches between businesses, against a scripted
 * server. The tests put the session state straight into the auth controller, open the page over
 * the same container and find its rows by key. A choice goes out as an activate request: success
 * moves the active id and the check mark and leads the router from "/tenants" to "/home", while a
 * refusal leaves all three as they were. Tests that script the answers set the handler before they
 * sign in, and outcomes that depend on a request are waited for in the event loop.
 */
#include "features/tenant/tenant_picker_page.h"

#include "auth/auth_controller.h"
#include "platform/router/router.h"
#include "router/router_provider.h"
#include "support/list_rows.h"
#include "support/session_fixture.h"
#include "widgets/paged_list_view.h"

#include <QTest>

#include <cstdlib>

namespace orvane {
namespace {

using testing::driveUntil;
using testing::json;

// The helpers and tests count on these ids: activations() looks for tenant 2 by its path, and the
// first entry is the row that takes the focus when no business is active.
const std::vector<Tenant> kTenants{
    Tenant{1, QStringLiteral("فروشگاه یک"), TenantStatus::active, TenantRole::owner},
    Tenant{2, QStringLiteral("فروشگاه دو"), TenantStatus::active, TenantRole::staff},
};

class TenantPickerPageTest : public testing::SessionFixture
{
protected:
    void open()
    {
        // A second open() replaces the page of the first.
        page = std::make_unique<TenantPickerPage>(*container);
        page->resize(420, 600);
        page->show();
    }
    // Nothing passed means signed in with no business chosen yet, which is not the same as signed
    // out.
    void signIn(std::optional<qint64> active)
    {
        container->read(authControllerProvider.notifier())
            .setState(AuthAuthenticated{kTenants, active});
    }
    QModelIndex row(qint64 id) const
    {
        return page->list()->indexOfKey(TenantPickerPage::cardKey(id));
    }
    int rowCount() const { return page->list()->model()->rowCount(); }
    // The assertion ends only this helper, not the test that called it, so after a failed click
    // the test still runs on.
    void choose(qint64 id) { ASSERT_TRUE(testing::clickShownRow(TenantPickerPage::cardKey(id))); }
    // The rows carrying the check mark, by business id.
    std::vector<qint64> marked() const
    {
        // The check mark is painted and not a widget, so it is recognised by its key among the
        // row's part keys. All businesses are collected, so that a second mark left behind would
        // show as well.
        std::vector<qint64> ids;
        for (const Tenant& tenant : kTenants) {
            const QModelIndex shown = row(tenant.id);
            if (shown.isValid() && shown.data(PagedListView::kPartKeysRole)
                                       .toStringList()
                                       .contains(TenantPickerPage::kActiveMarkKey))
                ids.push_back(tenant.id);
        }
        return ids;
    }

    // Counts only requests to activate tenant 2; a choice of tenant 1 does not show up here.
    int activations() const
    {
        int count = 0;
        for (const testing::TestRequest& request : server.requests())
            count += request.path == "/api/tenants/2/activate";
        return count;
    }

    // A member of the derived class, so it is destroyed before the members of the base fixture.
    std::unique_ptr<TenantPickerPage> page;
};

// No session is set, so there are no businesses to list and the page must cope with an empty list.
TEST_F(TenantPickerPageTest, signedOutShowsNoBusinesses)
{
    open();
    EXPECT_EQ(rowCount(), 0);
}

// One painted row per business in a list that builds no widget per record.
TEST_F(TenantPickerPageTest, showsEveryBusinessWithItsRoleAndMarksTheActiveOne)
{
    signIn(1);
    open();
    ASSERT_EQ(rowCount(), 2);
    EXPECT_EQ(row(2).data(Qt::DisplayRole).toString(), QStringLiteral("فروشگاه دو"));
    EXPECT_EQ(row(2).data(TenantRowDelegate::kSubtitleRole).toString(),
              tenantRoleLabel(TenantRole::staff));
    EXPECT_EQ(marked(), std::vector<qint64>{1});
    EXPECT_TRUE(page->findChildren<QWidget*>(QRegularExpression(QStringLiteral("^tenant-card-")))
                    .isEmpty());
}

// A wide window keeps the cards a list's width, centred; a narrow one gives them its width.
TEST_F(TenantPickerPageTest, theCardsAreCentredAtAListsWidthOnWideWindows)
{
    signIn(1);
    open();
    for (const int width : {420, 1280}) {
        SCOPED_TRACE(width);
        page->resize(width, 600);
        testing::processEvents();
        // visualRect() is relative to the list's viewport, so the corner is mapped into the page
        // before the two centres are compared; the size stays as it is.
        QRect placed = page->list()->visualRect(row(1));
        placed.moveTopLeft(page->list()->viewport()->mapTo(page.get(), placed.topLeft()));
        EXPECT_LE(placed.width(), TenantPickerPage::kListMaxWidth);
        EXPECT_LE(std::abs(placed.center().x() - page->rect().center().x()), 10);
        // The lower bound applies only to windows narrower than the cap. For a width of 420 it is
        // 420 - 32 - 20 = 368.
        if (width < TenantPickerPage::kListMaxWidth)
            EXPECT_GE(placed.width(), width - 2 * 16 - 20);
    }
}

// The router gives a page without a field or a default button the focus itself: the picker
// passes it on to its list, on the active business's row, else on the first; Up and Down move
// and Enter chooses.
TEST_F(TenantPickerPageTest, theFocusGivenToThePageLandsOnTheActiveRowElseTheFirst)
{
    // Each pair is the active business and the row expected to take the focus: with 2 active it is
    // row 2 and not the first, with none it is row 1.
    const std::vector<std::pair<std::optional<qint64>, qint64>> cases = {{2, 2}, {std::nullopt, 1}};
    for (const auto& [active, focused] : cases) {
        SCOPED_TRACE(active.value_or(0));
        signIn(active);
        open();
        page->setFocus(Qt::OtherFocusReason);
        // focusWidget() names the child that last received setFocus(), so this check does not need
        // the window to be active.
        EXPECT_EQ(page->focusWidget(), page->list());
        EXPECT_EQ(page->list()->currentIndex(), row(focused));
        page.reset();
    }
    signIn(1);
    open();
    page->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(page->list(), Qt::Key_Down);
    EXPECT_EQ(page->list()->currentIndex(), row(2));
    QTest::keyClick(page->list(), Qt::Key_Up);
    EXPECT_EQ(page->list()->currentIndex(), row(1));
    // Moves off the active business before Enter, so that the request counted is a switch to
    // tenant 2.
    QTest::keyClick(page->list(), Qt::Key_Down);
    QTest::keyClick(page->list(), Qt::Key_Return);
    EXPECT_TRUE(driveUntil([&] { return activations() == 1; }));
}

TEST_F(TenantPickerPageTest, aSuccessfulSwitchMovesTheMarkAndClosesOntoHome)
{
    // Every answer also serves as preferences with the welcome done, so "/home" is where it ends.
    server.setHandler([](const testing::TestRequest&) {
        return json(200, Json{{"data", Json{{"welcome_completed", true}}}});
    });
    signIn(1);
    open();
    Router& router = *container->read(routerProvider);
    // Starts on the picker's own route, so that ending at "/home" is a real move.
    router.go(QStringLiteral("/tenants"));
    ASSERT_TRUE(driveUntil([&] { return router.location() == QStringLiteral("/tenants"); }));
    choose(2);
    ASSERT_TRUE(driveUntil([&] { return marked() == std::vector<qint64>{2}; }));
    EXPECT_EQ(activations(), 1);
    EXPECT_EQ(activeTenantIdOf(state()), 2);
    EXPECT_TRUE(driveUntil([&] { return router.location() == QStringLiteral("/home"); }))
        << "at " << router.location().toStdString();
}

TEST_F(TenantPickerPageTest, noRowIsChosenWhileASwitchRuns)
{
    server.setHandler([](const testing::TestRequest&) {
        testing::TestResponse slow = json(200, Json{{"data", Json::object()}});
        // The delay keeps the first switch running long enough for a second choice to be tried in
        // the middle of it.
        slow.delay = std::chrono::milliseconds(300);
        return slow;
    });
    signIn(1);
    open();
    choose(2);
    // The request has reached the server but its answer is still held back, so the page must be
    // switching at this point.
    ASSERT_TRUE(driveUntil([&] { return activations() == 1; }));
    EXPECT_TRUE(page->isSwitching());
    // A second choice while the first runs is not taken.
    choose(1);

    ASSERT_TRUE(driveUntil([&] { return marked() == std::vector<qint64>{2}; }));
    ASSERT_TRUE(driveUntil([&] { return !page->isSwitching(); }));
    // Counts activate requests for any business, because the second choice was tenant 1 and
    // activations() would miss it.
    int sent = 0;
    for (const testing::TestRequest& request : server.requests())
        sent += QString::fromStdString(request.path).endsWith(QStringLiteral("/activate"));
    EXPECT_EQ(sent, 1) << "only the first choice was sent";
    EXPECT_EQ(activeTenantIdOf(state()), 2);
}

TEST_F(TenantPickerPageTest, aFailedSwitchLeavesTheSessionAsItWas)
{
    server.setHandler([](const testing::TestRequest&) {
        return json(403, Json{{"message", "دسترسی ندارید"}});
    });
    signIn(1);
    open();
    Router& router = *container->read(routerProvider);
    router.go(QStringLiteral("/tenants"));
    ASSERT_TRUE(driveUntil([&] { return router.location() == QStringLiteral("/tenants"); }));
    choose(2);
    // The request is awaited before the end of the switch, so that a page not yet switching is not
    // mistaken for one that has finished.
    ASSERT_TRUE(driveUntil([&] { return activations() == 1; }));
    ASSERT_TRUE(driveUntil([&] { return !page->isSwitching(); }));
    EXPECT_EQ(marked(), std::vector<qint64>{1});
    EXPECT_EQ(activeTenantIdOf(state()), 1);
    // A wrong move to another page could still be pending, so events are processed before the
    // route is checked.
    testing::processEvents();
    EXPECT_EQ(router.location(), QStringLiteral("/tenants")) << "the picker stays open";
    choose(2);
    // The refused request counts too, so the second attempt brings the total to 2.
    EXPECT_TRUE(driveUntil([&] { return activations() == 2; })) << "the rows are chosen again";
}

} // namespace
} // namespace orvane
