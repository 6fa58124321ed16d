#include "features/tenant/tenant_picker_page.h"

#include "auth/auth_controller.h"
#include "platform/router/router.h"
#include "router/router_provider.h"
#include "support/session_fixture.h"
#include "widgets/soft_card.h"

#include <QLabel>
#include <QTest>

#include <cstdlib>

namespace orvane {
namespace {

using testing::driveUntil;
using testing::json;

const std::vector<Tenant> kTenants{
    Tenant{1, QStringLiteral("فروشگاه یک"), TenantStatus::active, TenantRole::owner},
    Tenant{2, QStringLiteral("فروشگاه دو"), TenantStatus::active, TenantRole::staff},
};

class TenantPickerPageTest : public testing::SessionFixture
{
protected:
    void open()
    {
        page = std::make_unique<TenantPickerPage>(*container);
        page->resize(420, 600);
        page->show();
    }
    void signIn(std::optional<qint64> active)
    {
        container->read(authControllerProvider.notifier())
            .setState(AuthAuthenticated{kTenants, active});
    }
    SoftCard* card(qint64 id) const
    {
        return page->findChild<SoftCard*>(TenantPickerPage::cardKey(id));
    }
    // The cards carrying the check mark, by business id.
    std::vector<qint64> marked() const
    {
        std::vector<qint64> ids;
        for (const Tenant& tenant : kTenants) {
            const SoftCard* shown = card(tenant.id);
            if (shown && shown->isVisible() &&
                shown->findChild<QLabel*>(TenantPickerPage::kActiveMarkKey))
                ids.push_back(tenant.id);
        }
        return ids;
    }

    // Whether every card on show takes taps (false when none is shown).
    bool cardsEnabled() const
    {
        int shown = 0;
        for (const SoftCard* card : page->findChildren<SoftCard*>()) {
            if (!card->isVisible())
                continue;
            ++shown;
            if (!card->isEnabled())
                return false;
        }
        return shown > 0;
    }

    int activations() const
    {
        int count = 0;
        for (const testing::TestRequest& request : server.requests())
            count += request.path == "/api/tenants/2/activate";
        return count;
    }

    std::unique_ptr<TenantPickerPage> page;
};

TEST_F(TenantPickerPageTest, signedOutShowsNoBusinesses)
{
    open();
    EXPECT_TRUE(page->findChildren<SoftCard*>().isEmpty());
}

TEST_F(TenantPickerPageTest, showsEveryBusinessWithItsRoleAndMarksTheActiveOne)
{
    signIn(1);
    open();
    ASSERT_NE(card(1), nullptr);
    ASSERT_NE(card(2), nullptr);
    QStringList texts;
    for (const QLabel* label : card(2)->findChildren<QLabel*>())
        texts << label->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("فروشگاه دو")));
    EXPECT_TRUE(texts.contains(tenantRoleLabel(TenantRole::staff)));
    EXPECT_EQ(marked(), std::vector<qint64>{1});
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
        const QRect placed(card(1)->mapTo(page.get(), QPoint(0, 0)), card(1)->size());
        EXPECT_LE(placed.width(), TenantPickerPage::kListMaxWidth);
        EXPECT_LE(std::abs(placed.center().x() - page->rect().center().x()), 10);
        if (width < TenantPickerPage::kListMaxWidth)
            EXPECT_GE(placed.width(), width - 2 * 16 - 20);
        // The check mark stays near the name, not at the window's far edge.
        auto* mark = card(1)->findChild<QLabel*>(TenantPickerPage::kActiveMarkKey);
        ASSERT_NE(mark, nullptr);
        EXPECT_TRUE(placed.contains(mark->mapTo(page.get(), mark->rect().center())));
    }
}

// The router gives a page without a field or a default button the focus itself: the picker
// passes it on to the active business's card, else to the first.
TEST_F(TenantPickerPageTest, theFocusGivenToThePageLandsOnTheActiveCardElseTheFirst)
{
    const std::vector<std::pair<std::optional<qint64>, qint64>> cases = {{2, 2}, {std::nullopt, 1}};
    for (const auto& [active, focused] : cases) {
        SCOPED_TRACE(active.value_or(0));
        signIn(active);
        open();
        page->setFocus(Qt::OtherFocusReason);
        EXPECT_EQ(page->focusWidget(), card(focused));
        page.reset();
    }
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
    router.go(QStringLiteral("/tenants"));
    ASSERT_TRUE(driveUntil([&] { return router.location() == QStringLiteral("/tenants"); }));
    QTest::mouseClick(card(2), Qt::LeftButton, {}, card(2)->rect().center());
    ASSERT_TRUE(driveUntil([&] { return marked() == std::vector<qint64>{2}; }));
    EXPECT_EQ(activations(), 1);
    EXPECT_EQ(activeTenantIdOf(state()), 2);
    EXPECT_TRUE(driveUntil([&] { return router.location() == QStringLiteral("/home"); }))
        << "at " << router.location().toStdString();
}

TEST_F(TenantPickerPageTest, theCardsTakeNoTapWhileASwitchRuns)
{
    server.setHandler([](const testing::TestRequest&) {
        testing::TestResponse slow = json(200, Json{{"data", Json::object()}});
        slow.delay = std::chrono::milliseconds(300);
        return slow;
    });
    signIn(1);
    open();
    QTest::mouseClick(card(2), Qt::LeftButton, {}, card(2)->rect().center());
    ASSERT_TRUE(driveUntil([&] { return activations() == 1; }));
    EXPECT_TRUE(page->isSwitching());
    EXPECT_FALSE(card(1)->isEnabled());
    EXPECT_FALSE(card(2)->isEnabled());
    // A second choice while the first runs is not taken.
    QTest::mouseClick(card(1), Qt::LeftButton, {}, card(1)->rect().center());

    ASSERT_TRUE(driveUntil([&] { return marked() == std::vector<qint64>{2}; }));
    ASSERT_TRUE(driveUntil([&] { return !page->isSwitching(); }));
    EXPECT_TRUE(cardsEnabled());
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
    QTest::mouseClick(card(2), Qt::LeftButton, {}, card(2)->rect().center());
    ASSERT_TRUE(driveUntil([&] { return activations() == 1; }));
    ASSERT_TRUE(driveUntil([&] { return !page->isSwitching(); }));
    EXPECT_EQ(marked(), std::vector<qint64>{1});
    EXPECT_EQ(activeTenantIdOf(state()), 1);
    EXPECT_TRUE(cardsEnabled()) << "the cards take taps again";
    testing::processEvents();
    EXPECT_EQ(router.location(), QStringLiteral("/tenants")) << "the picker stays open";
}

} // namespace
} // namespace orvane
