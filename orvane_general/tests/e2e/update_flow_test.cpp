// Updates from the program's root against the stand-in hub, with the program's clock in the
// test's hand: an optional release is offered once in a dialog and stays in the banner until it
// is put off for seven days; a required one holds every location on "/force-update", signed in
// or out, and its button opens the Windows download link.

#include "app/app_state.h"
#include "features/version/force_update_page.h"
#include "features/version/update_prompt_host.h"
#include "handoff/handoff_providers.h"
#include "links/links_providers.h"
#include "platform/testing/kept_clock.h"
#include "platform/time/clock.h"
#include "platform/ui/detached.h"
#include "support/program_fixture.h"
#include "version/version_check_controller.h"
#include "version/version_providers.h"
#include "widgets/orvane_markdown.h"
#include "widgets/update_banner.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace orvane {
namespace {

using namespace std::chrono_literals;
using testing::driveUntil;
using testing::processEvents;

const QString kWindowsLink = QStringLiteral("https://download.orvane.example/general/windows");

struct UpdateFlowClock
{
    FakeClock& clock = testing::keptFakeClock(QDateTime::currentDateTime());
    std::vector<QString> opened;
};

class UpdateFlowTest : protected UpdateFlowClock, public testing::ProgramFixture
{
protected:
    UpdateFlowTest()
        : ProgramFixture(
              {clockProvider.overrideWithValue(static_cast<Clock*>(&clock)),
               linkOpenerProvider.overrideWithValue(LinkOpener([this](const QString& link, bool) {
                   opened.push_back(link);
                   return true;
               }))})
    {
    }

    // Moves the wall clock on by `away` without firing anything, then lets the version-check
    // timer tick once and the screens follow its answer.
    void nextCheck(std::chrono::seconds away = 0s)
    {
        clock.setNow(clock.now().addSecs(away.count()));
        const int before = m_standIn.server().versionChecksAnswered();
        clock.advance(AppState::kVersionInterval);
        ASSERT_TRUE(
            driveUntil([&] { return m_standIn.server().versionChecksAnswered() > before; }));
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 300) {
            processEvents();
            clock.advance(20ms);
        }
    }

    QWidget* shown(const QString& key)
    {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible())
                for (QWidget* widget : top->findChildren<QWidget*>(key))
                    if (widget->isVisible())
                        return widget;
        return nullptr;
    }
};

TEST_F(UpdateFlowTest, AnOptionalReleaseIsOfferedOnceAndPutOffForSevenDays)
{
    signInTo(QString::fromUtf8(standin::kDemoMarket), QString::fromUtf8(standin::kDemoMobile),
             QString::fromUtf8(standin::kDemoPassword));
    EXPECT_FALSE(modalOpen());
    EXPECT_EQ(shown(DismissibleUpdateBanner::kObjectName), nullptr);

    // The hub publishes a release: the next check offers it in the dialog, over the banner.
    m_standIn.server().setVersionCheckAnswer("optional");
    nextCheck();
    ASSERT_NE(inModal(UpdatePromptHost::kUpdateDialogKey), nullptr);
    EXPECT_NE(shown(DismissibleUpdateBanner::kObjectName), nullptr);
    click(UpdatePromptHost::kLaterKey);
    ASSERT_TRUE(driveUntil([&] { return !modalOpen(); }));
    ASSERT_TRUE(driveUntil([&] { return shown(DismissibleUpdateBanner::kObjectName) == nullptr; }));
    const auto preferences = program().read(sharedPreferencesProvider);
    ASSERT_TRUE(driveUntil([&] {
        return preferences->getText(VersionCheckController::kDismissedKey) ==
               QStringLiteral("9.0.0+900");
    }));

    // Checks within the seven days leave it put off.
    nextCheck();
    nextCheck(6 * 24h + 23h);
    EXPECT_FALSE(modalOpen());
    EXPECT_EQ(shown(DismissibleUpdateBanner::kObjectName), nullptr);
    EXPECT_EQ(router().location(), QStringLiteral("/home"));

    // Once they have run out, the banner comes back; this run's host asked once already.
    nextCheck(1h);
    ASSERT_TRUE(driveUntil([&] { return shown(DismissibleUpdateBanner::kObjectName) != nullptr; }));
    for (int i = 0; i < 10; ++i)
        processEvents();
    EXPECT_FALSE(modalOpen());

    click(DismissibleUpdateBanner::kUpdateObjectName);
    ASSERT_TRUE(driveUntil([&] { return !opened.empty(); }));
    EXPECT_EQ(opened.front(), kWindowsLink);
}

// The hub's Windows release is the very build running here, but this machine is not Windows: the
// downloads page's Windows card is another platform's download, offered as such, not this
// device's installer said to be up to date.
TEST_F(UpdateFlowTest, OffWindowsTheDownloadsPagesWindowsCardIsAnotherPlatformsDownload)
{
    if (program().read(hostSystemProvider) == HostSystem::windows)
        GTEST_SKIP() << "this machine is Windows";
    signInTo(QString::fromUtf8(standin::kDemoMarket), QString::fromUtf8(standin::kDemoMobile),
             QString::fromUtf8(standin::kDemoPassword));
    router().go(QStringLiteral("/settings/app-versions"));
    awaitLocation(QStringLiteral("/settings/app-versions"));
    awaitLoaded();
    QWidget* card = shown(QStringLiteral("app-versions-windows"));
    ASSERT_NE(card, nullptr);
    QStringList texts;
    for (const QLabel* label : card->findChildren<QLabel*>())
        texts << label->text();
    const QString said = texts.join(u'\n');
    EXPECT_FALSE(said.contains(QStringLiteral("به‌روز است"))) << said.toStdString();
    EXPECT_FALSE(said.contains(QStringLiteral("دستگاه شما"))) << said.toStdString();
    auto* download =
        qobject_cast<QPushButton*>(shown(QStringLiteral("app-versions-windows-download")));
    ASSERT_NE(download, nullptr);
    EXPECT_EQ(download->text(), QStringLiteral("دانلود"));
    click(QStringLiteral("app-versions-windows-download"));
    ASSERT_TRUE(driveUntil([&] { return !opened.empty(); }));
    EXPECT_EQ(opened.front(), kWindowsLink);
}

TEST_F(UpdateFlowTest, ARequiredUpdateHoldsEveryLocationUntilTheHubLowersItsMinimum)
{
    signInTo(QString::fromUtf8(standin::kDemoMarket), QString::fromUtf8(standin::kDemoMobile),
             QString::fromUtf8(standin::kDemoPassword));
    router().go(QStringLiteral("/products"));
    awaitLocation(QStringLiteral("/products"));

    m_standIn.server().setVersionCheckAnswer("required");
    nextCheck();
    awaitLocation(QStringLiteral("/force-update"));
    EXPECT_FALSE(modalOpen()); // no update dialog for a required update
    EXPECT_EQ(shown(DismissibleUpdateBanner::kObjectName), nullptr);
    for (const QString& elsewhere : {QStringLiteral("/home"), QStringLiteral("/invoices"),
                                     QStringLiteral("/settings/invoicing")}) {
        router().go(elsewhere);
        processEvents();
        EXPECT_EQ(router().location(), QStringLiteral("/force-update")) << elsewhere.toStdString();
    }
    click(ForceUpdatePage::kButtonKey);
    ASSERT_TRUE(driveUntil([&] { return !opened.empty(); }));
    EXPECT_EQ(opened.front(), kWindowsLink);

    // Signed out it still holds, in place of the sign-in screen.
    runDetached(program().read(authControllerProvider.notifier()).logout());
    ASSERT_TRUE(driveUntil([&] {
        return std::holds_alternative<AuthUnauthenticated>(program().read(authControllerProvider));
    }));
    processEvents();
    EXPECT_EQ(router().location(), QStringLiteral("/force-update"));
    router().go(QStringLiteral("/login"));
    processEvents();
    EXPECT_EQ(router().location(), QStringLiteral("/force-update"));

    // A check that no longer requires it lets the user out, to the sign-in screen.
    m_standIn.server().setVersionCheckAnswer("ok");
    nextCheck();
    ASSERT_TRUE(driveUntil([&] {
        return router().location().startsWith(QStringLiteral("/login"));
    })) << router().location().toStdString();
}

class ForceUpdateAtStartTest : public UpdateFlowTest
{
};

TEST_F(ForceUpdateAtStartTest, ARequiredUpdateFoundBeforeSignInTakesTheSignInScreensPlace)
{
    m_standIn.server().setVersionCheckAnswer("required");
    // Whether or not the start-up check was answered before the switch.
    nextCheck();
    awaitLocation(QStringLiteral("/force-update"));
    auto* changelog = visible<OrvaneMarkdown>(ForceUpdatePage::kChangelogKey);
    ASSERT_NE(changelog, nullptr);
    EXPECT_TRUE(changelog->data().contains(QStringLiteral("فاکتورهای برگشتی")));
    for (QWidget* top : QApplication::topLevelWidgets())
        for (LoginPage* login : top->findChildren<LoginPage*>())
            EXPECT_FALSE(login->isVisible());
}

} // namespace
} // namespace orvane
