// The team client against the stand-in server: a member added with a first password signs in
// with it and is removed again, and each refusal of the server (a number already a member, the
// owner, a user without leave, a new user without a name or a long enough password) reaches the
// caller as its message.

#include "preferences/onboarding_exception.h"
#include "support/stand_in_fixture.h"
#include "team/team_providers.h"
#include "team/team_repository.h"

namespace orvane {
namespace {

using testing::syncAwait;

class TeamFlowTest : public testing::StandInFixture
{
};

TEST_F(TeamFlowTest, AMemberAddedWithAFirstPasswordSignsInWithIt)
{
    // The owner's program stays open throughout, so the same repository reference serves both the
    // adding and the later removal.
    auto owner = signedInTo(testing::kDemoShop);
    TeamRepository& team = *owner->read(teamRepositoryProvider);
    const qint64 shop = tenantNamed(*owner, testing::kDemoShop);
    const TeamMember added =
        syncAwait(team.add(shop, QStringLiteral("09125550101"), QStringLiteral("سارا"),
                           QStringLiteral("first-pass-1"), QStringLiteral("seller")));
    EXPECT_EQ(added.roleLabel, QStringLiteral("فروشنده"));
    const TeamList list = syncAwait(team.list(shop));
    // An ASSERT, because the next line indexes the list. Two members means the owner, listed
    // first, and the one just added.
    ASSERT_EQ(list.members.size(), 2u);
    EXPECT_TRUE(list.members[0].isOwner());

    // A second program signs in as the new member, which proves the first password works and not
    // merely that the row was stored.
    auto member = startProgram();
    syncAwait(
        session(*member).login(QStringLiteral("09125550101"), QStringLiteral("first-pass-1")));
    // The member finds the shop under the same tenant id the owner used, so both are in one
    // business.
    EXPECT_EQ(tenantNamed(*member, testing::kDemoShop), shop);

    // Both programs share one keyring: the owner signs in again to remove the member.
    syncAwait(session(*owner).login(testing::kDemoMobile, testing::kDemoPassword));
    // Removal goes by the member id the server returned from add, not by the mobile number.
    syncAwait(team.remove(shop, added.id));
    EXPECT_EQ(syncAwait(team.list(shop)).members.size(), 1u);
}

// Each refusal is a row in a table of calls, and one loop runs them against the same two-member
// shop.
TEST_F(TeamFlowTest, EachRefusalArrivesAsTheServersMessage)
{
    auto owner = signedInTo(testing::kDemoShop);
    TeamRepository& team = *owner->read(teamRepositoryProvider);
    const qint64 shop = tenantNamed(*owner, testing::kDemoShop);
    // The signed-in user owns the shop but is only staff in this second business, which is what
    // the listing case below relies on.
    const qint64 market = tenantNamed(*owner, testing::kDemoMarket);
    // Taken while the owner is the sole member; the two cases about the owner need this id.
    const TeamMember ownerMember = syncAwait(team.list(shop)).members.front();
    // Sets up the duplicate: the first case adds this same number again.
    syncAwait(team.add(shop, QStringLiteral("09125550101"), QStringLiteral("سارا"),
                       QStringLiteral("first-pass-1"), QStringLiteral("seller")));

    struct Case
    {
        const char* name;
        // Nothing is sent until the loop invokes this. The lambdas capture locals by reference and
        // their coroutines read the captures through the closure, so the table must stay alive
        // until each call has finished, as it does here.
        std::function<QCoro::Task<>()> call;
        QString message;
    };
    const std::vector<Case> cases = {
        {"a number already a member",
         [&]() -> QCoro::Task<> {
             // Name and password are left out, yet the expected answer is about membership, not
             // about the missing name.
             co_await team.add(shop, QStringLiteral("09125550101"), std::nullopt, std::nullopt,
                               QStringLiteral("accountant"));
         },
         QStringLiteral("این شماره از قبل عضو این کسب‌وکار است.")},
        {"the owner given another role",
         [&]() -> QCoro::Task<> {
             co_await team.changeRole(shop, ownerMember.id, QStringLiteral("seller"));
         },
         QStringLiteral(
             "نقش مالک کسب‌وکار را نمی‌توان تغییر داد.")},
        {"the owner removed",
         [&]() -> QCoro::Task<> { co_await team.remove(shop, ownerMember.id); },
         QStringLiteral("مالک کسب‌وکار را نمی‌توان حذف کرد.")},
        {"a staff member listing", [&]() -> QCoro::Task<> { co_await team.list(market); },
         QStringLiteral(
             "فقط مالک کسب‌وکار می‌تواند همکاران را مدیریت کند.")},
        {"a new user without a name",
         [&]() -> QCoro::Task<> {
             // This number has not been added, so the user is new. The later cases can use it
             // again because each refusal leaves it unregistered.
             co_await team.add(shop, QStringLiteral("09125550102"), std::nullopt,
                               QStringLiteral("first-pass-1"), QStringLiteral("seller"));
         },
         QStringLiteral("برای کاربر جدید نام لازم است.")},
        {"a short first password",
         [&]() -> QCoro::Task<> {
             // "short" has 5 characters, under the minimum of 8 named in the message; the name is
             // given so that it cannot be the cause.
             co_await team.add(shop, QStringLiteral("09125550102"), QStringLiteral("رضا"),
                               QStringLiteral("short"), QStringLiteral("seller"));
         },
         QStringLiteral("رمز اولیه باید دست‌کم ۸ کاراکتر باشد.")},
        {"a role the owner may not give",
         [&]() -> QCoro::Task<> {
             co_await team.add(shop, QStringLiteral("09125550102"), QStringLiteral("رضا"),
                               QStringLiteral("first-pass-1"), QStringLiteral("owner"));
         },
         QStringLiteral("این نقش را نمی‌توانید بدهید.")},
    };
    for (const Case& c : cases) {
        try {
            syncAwait(c.call());
            // Records a failure without leaving the test, so the remaining cases still run and the
            // name tells which one was accepted.
            ADD_FAILURE() << c.name << ": accepted";
        } catch (const OnboardingException& refused) {
            EXPECT_EQ(refused.message(), c.message) << c.name;
        }
    }
    // Still the owner and the member added at the start, so no refused call left a member behind.
    EXPECT_EQ(syncAwait(team.list(shop)).members.size(), 2u);
}

} // namespace
} // namespace orvane
