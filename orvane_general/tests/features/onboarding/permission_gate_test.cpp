/*
 * Drives a permission gate through the states of the user's preferences and checks what it holds:
 * the real screen or the locked page. The container supplies preferences that stay as the test
 * sets them, and the gate follows each change. The gate locks only when loaded preferences lack
 * the permission; loading and failed states let the screen through. A counter in the screen
 * factory shows how often a screen was built.
 */
#include "features/onboarding/permission_gate.h"

#include "platform/testing/sync_await.h"
#include "preferences/models/user_preferences.h"
#include "preferences/preferences_providers.h"
#include "preferences/user_preferences_controller.h"
#include "preferences/user_preferences_state.h"
#include "support/granted_session.h"
#include "widgets/empty_state_view.h"
#include "widgets/orvane_sub_page_app_bar.h"

#include <QLabel>

#include <gtest/gtest.h>

namespace orvane {
namespace {

using testing::processEvents;

// Preferences that never load by themselves; the test sets each state.
class ScriptedPreferences : public UserPreferencesController
{
public:
    UserPreferencesState build(Ref&) override { return UserPreferencesLoading{}; }
};

using testing::loadedWith;

class PermissionGateTest : public ::testing::Test
{
protected:
    // Old pages may be removed with deleteLater, and processEvents does not run such deletions.
    // Without the last line a page already replaced could still be found by its object name.
    void set(UserPreferencesState state)
    {
        container.read(userPreferencesControllerProvider.notifier()).setState(std::move(state));
        processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The gate gets a factory, not a finished screen, and the counter goes up on each call.
    std::unique_ptr<PermissionGate> makeGate()
    {
        return std::make_unique<PermissionGate>(
            container, permissions::kAccountingView, QStringLiteral("حسابداری"),
            [this](QWidget* parent) {
                ++screensMade;
                auto* screen = new QLabel(QStringLiteral("دفتر کل"), parent);
                screen->setObjectName(QStringLiteral("ledger"));
                return screen;
            });
    }
    // Both lookups give null when the page is absent, so the tests can tell removed from merely
    // hidden.
    QWidget* screen() const { return gate->findChild<QWidget*>(QStringLiteral("ledger")); }
    QWidget* locked() const { return gate->findChild<QWidget*>(PermissionGate::kLockedObjectName); }

    ProviderContainer container{{userPreferencesControllerProvider.overrideWith(
        [] { return std::make_shared<ScriptedPreferences>(); })}};
    int screensMade = 0;
    // Must stay the last member: building it uses the container and already raises screensMade,
    // which would be reset to zero if it were declared later.
    std::unique_ptr<PermissionGate> gate = makeGate();
};

TEST_F(PermissionGateTest, ShowsTheScreenUntilLoadedPreferencesLackThePermission)
{
    struct Step
    {
        const char* name;
        UserPreferencesState state;
        bool locked;
    };
    // Locked and open states alternate, so each return of the screen is a real change. The last
    // two are both open, to show that staying open builds nothing new.
    const std::vector<Step> steps = {
        {"loading", UserPreferencesLoading{}, false},
        {"loadedWithout", loadedWith({permissions::kReportsView}), true},
        {"failed", UserPreferencesFailed{QStringLiteral("خطا")}, false},
        {"loadedWithoutAgain", loadedWith({}), true},
        {"loadedWith", loadedWith({permissions::kAccountingView}), false},
        {"defaults", UserPreferencesLoaded{UserPreferences::fallback()}, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        set(step.state);
        EXPECT_EQ(gate->isLocked(), step.locked);
        EXPECT_EQ(screen() != nullptr, !step.locked);
        EXPECT_EQ(locked() != nullptr, step.locked);
        EXPECT_EQ(gate->screen() != nullptr, !step.locked);
    }
    // A screen is made afresh each time the permission comes back, never kept behind the lock.
    EXPECT_EQ(screensMade, 3);
}

// The title on the locked page is the one given to the gate, so users see which section they
// cannot open.
TEST_F(PermissionGateTest, TheLockedPageCarriesTheTitleAndTheReason)
{
    set(loadedWith({}));
    ASSERT_NE(locked(), nullptr);
    auto* bar = locked()->findChild<OrvaneSubPageAppBar*>();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->title(), QStringLiteral("حسابداری"));
    auto* message = locked()->findChild<QLabel*>(EmptyStateView::kMessageObjectName);
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->text(),
              QStringLiteral("دسترسی شما به این بخش فعال نیست. برای تغییر دسترسی "
                             "با مالک کسب‌وکار صحبت کنید."));
}

TEST_F(PermissionGateTest, AGateBuiltAfterTheLoadStartsLocked)
{
    set(loadedWith({}));
    // Forgets the screen of the fixture's own gate, so that the count covers the new gate alone.
    // It must stay at zero: a gate that starts locked never calls the factory.
    screensMade = 0;
    gate = makeGate();
    EXPECT_TRUE(gate->isLocked());
    EXPECT_EQ(screensMade, 0);
}

} // namespace
} // namespace orvane
