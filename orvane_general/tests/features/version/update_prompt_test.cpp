// The update prompts: the host's dialogs (what's new first, each release offered once per host),
// the forced-update page and the settings link to the downloads page.

#include "announcements/announcements_providers.h"
#include "announcements/whats_new_controller.h"
#include "features/version/force_update_page.h"
#include "features/version/update_prompt_host.h"
#include "features/version/version_dialog.h"
#include "support/banner_fixture.h"
#include "version/version_check_controller.h"
#include "version/version_providers.h"
#include "widgets/orvane_markdown.h"
#include "widgets/update_available_link.h"

#include <QPushButton>
#include <QTest>

namespace orvane::banners_test {
namespace {

// Drives the update prompts by writing states straight into the version check and what's new
// controllers, so no test has to run a real check against the hub. The widget under test, be it
// the dialog host, the forced-update page or the settings link, is placed in the fixture's window
// and must react to those states. The server is given an answer only where a button has to look up
// the Windows download. Dialogs are found by the key of their content, and the results are read
// from the controllers, the stored preferences, the opened links and the router.
const QString kWindowsLink = QStringLiteral("https://dl.orvane.example/general/setup-1.23.0.exe");

// The defaults describe one fixed release, 1.23.0 build 120, so two plain calls give the same
// offer. The tests count on that both for "the same release again" and for comparing states.
VersionCheckUpdateAvailable offer(QString version = QStringLiteral("1.23.0"), int build = 120,
                                  QString changelog = QStringLiteral("- رفع چند اشکال"))
{
    VersionCheckUpdateAvailable update;
    update.version = std::move(version);
    update.buildNumber = build;
    update.changelog = std::move(changelog);
    return update;
}

// The container exists from construction on, so a test may set states before any widget is shown.
// Two aliases further down reuse this class under other suite names.
class UpdatePromptTest : public BannerFixture
{
protected:
    UpdatePromptTest() { makeContainer(); }

    void showHost()
    {
        hostWidget = new UpdatePromptHost(*container, new QLabel(QStringLiteral("page")));
        place(hostWidget);
        settle();
    }
    // Replaces the controller's state directly and lets the widgets react before returning.
    void setState(VersionCheckState state)
    {
        container->read(versionCheckControllerProvider.notifier()).setState(std::move(state));
        settle();
    }
    VersionCheckState state() { return container->read(versionCheckControllerProvider); }
    void setWhatsNew(std::optional<WhatsNew> value)
    {
        container->read(whatsNewControllerProvider.notifier()).setState(std::move(value));
        settle();
    }
    // The key of the open dialog's content, empty when none is open.
    QString openDialogKey() const
    {
        QDialog* modal = openModal();
        if (!modal)
            return {};
        for (const QString& key :
             {UpdatePromptHost::kUpdateDialogKey, UpdatePromptHost::kWhatsNewDialogKey})
            if (modal->findChild<QWidget*>(key))
                return key;
        // Keeps an unexpected dialog apart from no dialog, so a check for an empty key fails when
        // something else is open.
        return QStringLiteral("another");
    }
    bool waitForDialog(const QString& key)
    {
        return driveUntil([&] { return openDialogKey() == key; });
    }
    void press(const QString& key)
    {
        // A missing button ends press() but not the calling test, so the checks after it still
        // run.
        QPushButton* button = inModal<QPushButton>(key);
        ASSERT_NE(button, nullptr) << key.toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
        settle();
    }
    void pressEscape()
    {
        // Needs an open dialog, as the result of openModal() is used without a check.
        QTest::keyClick(openModal(), Qt::Key_Escape);
        settle();
    }
    // Lets a few frames pass, for a dialog that ought not to come.
    void letFramesPass()
    {
        // Asks for a repaint and settles five times over, giving a host that waits for a frame
        // several chances to open a dialog wrongly.
        for (int i = 0; i < 5; ++i) {
            hostWidget->update();
            settle();
        }
    }

    UpdatePromptHost* hostWidget = nullptr;
};

TEST_F(UpdatePromptTest, WhatsNewGoesFirstAndTheUpdateFollowsOnceItCloses)
{
    // Both states are in place before the host appears, so it has to choose between two prompts at
    // once and not just take the one that came first.
    setWhatsNew(WhatsNew{QStringLiteral("1.22.3"), QStringLiteral("**تازه**")});
    setState(offer());
    showHost();

    ASSERT_TRUE(waitForDialog(UpdatePromptHost::kWhatsNewDialogKey));
    auto* whatsNew = inModal<QWidget>(UpdatePromptHost::kWhatsNewDialogKey);
    EXPECT_NE(whatsNew->findChild<QLabel*>(), nullptr);
    QStringList texts;
    for (QLabel* label : whatsNew->findChildren<QLabel*>())
        texts << label->text();
    EXPECT_TRUE(texts.contains(UpdatePromptHost::kWhatsNewTitle));
    EXPECT_TRUE(texts.contains(QStringLiteral("تازه‌های نسخه 1.22.3")));
    EXPECT_TRUE(hostWidget->isDialogOpen());

    press(UpdatePromptHost::kWhatsNewOkKey);
    // Confirming clears the notes from the controller, which is what keeps them from being shown
    // again.
    EXPECT_EQ(container->read(whatsNewControllerProvider), std::nullopt);
    ASSERT_TRUE(waitForDialog(UpdatePromptHost::kUpdateDialogKey));
    texts.clear();
    for (QLabel* label :
         inModal<QWidget>(UpdatePromptHost::kUpdateDialogKey)->findChildren<QLabel*>())
        texts << label->text();
    EXPECT_TRUE(texts.contains(UpdatePromptHost::kUpdateTitle));
    EXPECT_TRUE(texts.contains(QStringLiteral("نسخه 1.23.0")));
    // The default changelog is not blank, so its markdown widget must be there.
    EXPECT_NE(inModal<OrvaneMarkdown>(VersionDialog::kChangelogObjectName), nullptr);
}

TEST_F(UpdatePromptTest, EachReleaseIsOfferedOncePerHost)
{
    showHost();
    struct Step
    {
        const char* name;
        VersionCheckState state;
        bool dialog;
    };
    // The steps run against one host and their order matters, since each builds on what was
    // offered before. A state already put off does not use up the offer: the same release still
    // gets its dialog in the next step. After that 1.23.0 build 120 stays silent, even when its
    // put-off lapses. Build 121 of the same version asks again, and so does 1.24.0 with build 121,
    // so a change in either part makes a new release.
    const std::vector<Step> steps{
        {"nothing to offer", VersionCheckOk{}, false},
        {"required: the forced page deals with it", VersionCheckUpdateRequired{QStringLiteral("x")},
         false},
        {"put off already", offer().asDismissed(), false},
        {"offered", offer(), true},
        {"the same release from the next check", offer(), false},
        {"its put-off lapsed while this host lives", offer().asDismissed(), false},
        {"and offered again", offer(), false},
        {"a newer build", offer(QStringLiteral("1.23.0"), 121), true},
        {"a newer version", offer(QStringLiteral("1.24.0"), 121), true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        setState(step.state);
        letFramesPass();
        EXPECT_EQ(openDialogKey(), step.dialog ? UpdatePromptHost::kUpdateDialogKey : QString());
        if (step.dialog) {
            // Closed without an answer: neither put off nor updated.
            pressEscape();
            // The host must have finished with this dialog before the next state arrives, or a
            // missing dialog could be due to the old one still being open.
            ASSERT_TRUE(driveUntil([&] { return !hostWidget->isDialogOpen(); }));
            EXPECT_EQ(preferences->getText(VersionCheckController::kDismissedKey), std::nullopt);
            EXPECT_TRUE(opened.empty());
        }
    }
    // A new host (the next start) asks again.
    delete hostWidget;
    // The state is still the offer of the last step and nothing was stored, so the new host asks
    // because the list of releases already offered went with the old one.
    showHost();
    EXPECT_TRUE(waitForDialog(UpdatePromptHost::kUpdateDialogKey));
}

TEST_F(UpdatePromptTest, LaterPutsTheReleaseOffAndUpdateOpensTheWindowsLink)
{
    setState(offer());
    showHost();
    ASSERT_TRUE(waitForDialog(UpdatePromptHost::kUpdateDialogKey));
    press(UpdatePromptHost::kLaterKey);
    EXPECT_EQ(openDialogKey(), QString());
    ASSERT_TRUE(driveUntil([&] { return state() == VersionCheckState(offer().asDismissed()); }));
    // The put-off release is stored as version, plus sign and build, so another build of 1.23.0
    // does not match it.
    EXPECT_EQ(preferences->getText(VersionCheckController::kDismissedKey), "1.23.0+120");
    // The time comes from the test's clock in milliseconds since the epoch, which makes an exact
    // comparison possible.
    EXPECT_EQ(preferences->getInt(VersionCheckController::kDismissedAtKey),
              clock.now().toMSecsSinceEpoch());
    EXPECT_TRUE(opened.empty());

    server.enqueue(testing::TestResponse(
        200, QStringLiteral(R"({"platforms":{"windows":{"download_url":"%1"}}})")
                 .arg(kWindowsLink)
                 .toStdString()));
    // The build goes up to 121 because this host has already offered 120 and would stay silent on
    // it.
    setState(offer(QStringLiteral("1.23.0"), 121));
    ASSERT_TRUE(waitForDialog(UpdatePromptHost::kUpdateDialogKey));
    press(UpdatePromptHost::kUpdateKey);
    EXPECT_EQ(openDialogKey(), QString());
    // The dialog closes at once, but the link opens only after the hub has answered with the
    // address, hence the wait.
    ASSERT_TRUE(driveUntil([&] { return !opened.empty(); }));
    EXPECT_EQ(opened.front(), std::make_pair(kWindowsLink, true));
    // Choosing to update leaves the offer as it was: it is not marked as put off.
    EXPECT_EQ(state(), VersionCheckState(offer(QStringLiteral("1.23.0"), 121)));
}

TEST_F(UpdatePromptTest, ABlankChangelogLeavesOnlyTheHeadAndTheButtons)
{
    // Spaces, a line break and a tab count as no changelog, though the string is not empty.
    setState(offer(QStringLiteral("1.23.0"), 120, QStringLiteral("  \n\t ")));
    showHost();
    ASSERT_TRUE(waitForDialog(UpdatePromptHost::kUpdateDialogKey));
    EXPECT_EQ(inModal<OrvaneMarkdown>(VersionDialog::kChangelogObjectName), nullptr);
    EXPECT_NE(inModal<QPushButton>(UpdatePromptHost::kLaterKey), nullptr);
    EXPECT_NE(inModal<QPushButton>(UpdatePromptHost::kUpdateKey), nullptr);
}

using ForceUpdatePageTest = UpdatePromptTest;

TEST_F(ForceUpdatePageTest, TheCardFollowsTheStateAndTheButtonStaysForAnotherPress)
{
    const struct
    {
        const char* name;
        VersionCheckState state;
        QString text;
    } cases[] = {
        {"required", VersionCheckUpdateRequired{QStringLiteral("- اصلاح جمع")},
         QStringLiteral("- اصلاح جمع")},
        {"required without a changelog", VersionCheckUpdateRequired{}, QString()},
        {"no longer required", VersionCheckOk{}, ForceUpdatePage::kNotRequiredText},
        {"optional now", offer(), ForceUpdatePage::kNotRequiredText},
    };
    auto* page = new ForceUpdatePage(*container);
    place(page);
    // Looked up once, before the first state, so all the cases must update this one widget and not
    // replace it.
    auto* changelog = page->findChild<OrvaneMarkdown*>(ForceUpdatePage::kChangelogKey);
    ASSERT_NE(changelog, nullptr);
    // The order matters too: the second case has to clear the text the first one left, and an
    // optional offer reads as not required, just like no update at all.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        setState(c.state);
        EXPECT_EQ(changelog->data(), c.text);
    }

    // The hub lists the Windows download; the button opens it, and again on another press.
    server.setHandler([](const testing::TestRequest&) {
        return testing::TestResponse(
            200, QStringLiteral(R"({"platforms":{"windows":{"download_url":"%1"}}})")
                     .arg(kWindowsLink)
                     .toStdString());
    });
    auto* button = page->findChild<QPushButton*>(ForceUpdatePage::kButtonKey);
    ASSERT_NE(button, nullptr);
    // Waiting for exactly as many openings as presses shows that one press opens the link once. A
    // handler is set, not a single queued answer, because the second press may ask the hub again.
    for (std::size_t press = 1; press <= 2; ++press) {
        QTest::mouseClick(button, Qt::LeftButton);
        ASSERT_TRUE(driveUntil([&] { return opened.size() == press; }));
        EXPECT_EQ(opened.back(), std::make_pair(kWindowsLink, true));
    }
    EXPECT_EQ(snackText(), QString());
    EXPECT_TRUE(button->isVisible());
}

using UpdateAvailableLinkTest = UpdatePromptTest;

TEST_F(UpdateAvailableLinkTest, SaysSoWhileAnUpdateIsOfferedOrRequiredAndLeadsToTheDownloads)
{
    auto* link = new UpdateAvailableLink(*container);
    place(link);
    // A release that was put off still counts here, unlike in the host's dialogs, so the link
    // stays as a way back to it. The last case returns to the plain text, which shows that the
    // link also drops the notice.
    const struct
    {
        const char* name;
        VersionCheckState state;
        bool update;
    } cases[] = {
        {"ok", VersionCheckOk{}, false},          {"offered", offer(), true},
        {"put off", offer().asDismissed(), true}, {"required", VersionCheckUpdateRequired{}, true},
        {"ok again", VersionCheckOk{}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        setState(c.state);
        EXPECT_EQ(link->text(),
                  c.update ? UpdateAvailableLink::kUpdateText : UpdateAvailableLink::kPlainText);
        EXPECT_EQ(link->showsUpdate(), c.update);
    }
    // The state is back to "ok" by now, so this also shows that the link leads to the downloads
    // page when there is no update.
    QTest::mouseClick(link, Qt::LeftButton);
    settle();
    EXPECT_EQ(router().location(), QStringLiteral("/settings/app-versions"));
}

} // namespace
} // namespace orvane::banners_test
