// The bell: its badge and tooltip by the unread count, the press that opens what's new, and the
// count following the root's refresh on the clock.

#include "app/app_state.h"
#include "features/announcements/announcement_bell_button.h"
#include "features/announcements/announcements_fixture.h"

#include <QTest>

namespace orvane::announcements_test {
namespace {

using namespace std::chrono_literals;
using testing::driveUntil;

// The bell is built in the constructor, so it watches the announcements before a test changes
// them. `root` stays null except in the five-minute test, so the others have no AppState
// refreshing behind the state they set.
class BellTest : public AnnouncementsFixture
{
protected:
    BellTest()
    {
        bell = std::make_unique<AnnouncementBellButton>(*container);
        bell->show();
    }
    ~BellTest() override
    {
        // The explicit resets fix the order, bell before root. Left to the language, members go in
        // reverse order of declaration and root would go first.
        bell.reset();
        root.reset();
    }

    // `unread` announcements after the last-seen moment and two before it.
    void holdUnread(int unread)
    {
        // The state is put straight into the controller, without a fetch, so the bell's reaction
        // is tested apart from the hub.
        AnnouncementsState next;
        next.lastSeen = UtcTime::parse(QStringLiteral("2025-02-01T00:00:00Z"));
        next.loaded = true;
        // For `unread` 1 the loop makes three items: number 0 on 10 February, after the last-seen
        // 1 February, and numbers 1 and 2 on 10 January, before it. The two old ones show that the
        // count is not the list's length.
        for (int i = 0; i < unread + 2; ++i) {
            const QString published = i < unread ? QStringLiteral("2025-02-10T00:00:00Z")
                                                 : QStringLiteral("2025-01-10T00:00:00Z");
            next.announcements.push_back(
                Announcement::fromJson(announcementJson(QString::number(i), published)));
        }
        container->read(announcementsControllerProvider.notifier()).setState(std::move(next));
        testing::processEvents();
    }
    QLabel* badge() const
    {
        auto* found = bell->findChild<QLabel*>(AnnouncementBellButton::kBadgeKey);
        // `isVisibleTo` asks whether the label would show if the bell did, so the answer does not
        // depend on the window being on screen.
        return found && found->isVisibleTo(bell.get()) ? found : nullptr;
    }
    QString badgeText() const { return badge() ? badge()->text() : QString(); }

    std::unique_ptr<AnnouncementBellButton> bell;
    std::unique_ptr<AppState> root;
};

TEST_F(BellTest, badgeAndTooltipFollowTheUnreadCount)
{
    struct Case
    {
        int unread;
        QString badge; // empty: no badge
        QString tooltip;
    };
    // Past nine the badge stops at "9+" while the tooltip keeps the exact number. The closing zero
    // comes after 23 on the same bell, so a badge once shown has to go away again.
    const Case cases[] = {
        {0, QString(), QStringLiteral("تازه‌ها")},
        {1, QStringLiteral("1"),
         QStringLiteral("تازه‌ها، 1 مورد خوانده‌نشده")},
        {9, QStringLiteral("9"),
         QStringLiteral("تازه‌ها، 9 مورد خوانده‌نشده")},
        {10, QStringLiteral("9+"),
         QStringLiteral("تازه‌ها، 10 مورد خوانده‌نشده")},
        {23, QStringLiteral("9+"),
         QStringLiteral("تازه‌ها، 23 مورد خوانده‌نشده")},
        {0, QString(), QStringLiteral("تازه‌ها")},
    };
    for (const Case& c : cases) {
        holdUnread(c.unread);
        EXPECT_EQ(bell->unread(), c.unread);
        EXPECT_EQ(badge() != nullptr, !c.badge.isEmpty()) << c.unread;
        EXPECT_EQ(badgeText(), c.badge) << c.unread;
        EXPECT_EQ(bell->toolTip(), c.tooltip) << c.unread;
        EXPECT_EQ(bell->accessibleName(), c.tooltip) << c.unread;
    }
}

TEST_F(BellTest, pressingItOpensWhatsNew)
{
    ASSERT_TRUE(driveUntil([&] { return router->location() == QStringLiteral("/home"); }));
    QTest::mouseClick(bell.get(), Qt::LeftButton);
    EXPECT_TRUE(driveUntil([&] { return router->location() == QStringLiteral("/whats-new"); }))
        << router->location().toStdString();
}

TEST_F(BellTest, theCountFollowsTheRootsRefreshEveryFiveMinutesWhileSignedIn)
{
    // With 1 February as last seen, item "a" of 20 January counts as read, and the start-up
    // refresh leaves the badge off.
    lastSeenAt(QStringLiteral("2025-02-01T00:00:00Z"));
    answer({announcementJson("a", "2025-01-20T00:00:00Z")});
    root = std::make_unique<AppState>(*container);
    // The start-up refresh runs whatever the session.
    ASSERT_TRUE(driveUntil([&] { return fetches() == 1 && state().loaded; }));
    EXPECT_EQ(badgeText(), QString());

    session().set(AuthAuthenticated{{}, std::nullopt});
    answer({announcementJson("b", "2025-02-20T00:00:00Z"),
            announcementJson("a", "2025-01-20T00:00:00Z")});
    // 299 s and then 1 s make exactly 300, which pins the tick to the five-minute mark from both
    // sides.
    clock.advance(299s);
    testing::processEvents();
    EXPECT_EQ(fetches(), 1) << "not before five minutes";
    clock.advance(1s);
    ASSERT_TRUE(driveUntil([&] { return badgeText() == QStringLiteral("1"); }));

    std::vector<Json> many;
    for (int i = 0; i < 12; ++i)
        many.push_back(announcementJson(QStringLiteral("n%1").arg(i), "2025-02-25T00:00:00Z"));
    answer(many);
    clock.advance(300s);
    ASSERT_TRUE(driveUntil([&] { return badgeText() == QStringLiteral("9+"); }));

    // Signed out, the tick fetches nothing and the count stays.
    session().set(AuthUnauthenticated{});
    const int before = fetches();
    // An empty answer is set so that a wrongly sent fetch would show twice, in the fetch count and
    // in a badge dropping from "9+".
    answer({});
    clock.advance(300s);
    testing::processEvents();
    EXPECT_EQ(fetches(), before);
    EXPECT_EQ(badgeText(), QStringLiteral("9+"));
}

} // namespace
} // namespace orvane::announcements_test
