// The connection banner: it follows the connection status, probes on retry, and opens and
// closes its area with or without the animation.

#include "api/connection_status.h"
#include "support/banner_fixture.h"
#include "tools/stand_in_server/stand_in_server.h"
#include "widgets/connection_banner.h"
#include "widgets/progress_spinner.h"
#include "widgets/theme_application.h"

#include <QPushButton>
#include <QTest>
#include <QVariantAnimation>

namespace orvane::banners_test {
namespace {

using namespace std::chrono_literals;

// A probe the test finishes by hand, counting how often it was started.
struct HeldProbe
{
    int started = 0;
    std::optional<Latch> running;

    ConnectionProbe probe()
    {
        return [this]() -> QCoro::Task<> {
            ++started;
            running.emplace();
            return waitFor(running->wait());
        };
    }
    static QCoro::Task<> waitFor(Latch::Wait wait) { co_await wait; }
    void finish()
    {
        if (running) {
            running->open();
            running.reset();
        }
    }
};

class ConnectionBannerTest : public BannerFixture
{
protected:
    void build(bool reducedMotion = true)
    {
        makeContainer({reducedMotionProvider.overrideWithValue(reducedMotion),
                       connectionProbeProvider.overrideWithValue(held.probe())});
        content = new QLabel(QStringLiteral("page"));
        hostWidget = new ConnectionBannerHost(*container, content);
        place(hostWidget);
    }

    ConnectionStatusController& status()
    {
        return container->read(connectionStatusProvider.notifier());
    }
    QPushButton* retryButton() const
    {
        ConnectionBanner* banner = hostWidget->banner();
        return banner ? banner->findChild<QPushButton*>(ConnectionBanner::kRetryObjectName)
                      : nullptr;
    }
    QVariantAnimation* animation() const
    {
        return hostWidget->findChild<QVariantAnimation*>(
            ConnectionBannerHost::kAnimationObjectName);
    }
    int fullHeight() const { return hostWidget->banner()->heightForWidth(hostWidget->width()); }

    HeldProbe held;
    QLabel* content = nullptr;
    ConnectionBannerHost* hostWidget = nullptr;
};

// The program's style sheet gives buttons a minimum of its own each time it polishes them; the
// retry button keeps its touch size under it.
TEST_F(ConnectionBannerTest, TheRetryButtonKeepsItsTouchSizeUnderTheProgramsStyleSheet)
{
    applyOrvaneTheme(*qApp, buildOrvaneTheme());
    build();
    status().reportUnreachable();
    processEvents();
    QPushButton* retry = retryButton();
    ASSERT_NE(retry, nullptr);
    retry->ensurePolished();
    processEvents();
    EXPECT_GE(retry->width(), ConnectionBanner::kRetryMinSize);
    EXPECT_GE(retry->height(), ConnectionBanner::kRetryMinSize);
    qApp->setStyleSheet(QString());
    QApplication::setPalette(QPalette());
}

TEST_F(ConnectionBannerTest, FollowsTheConnectionStatus)
{
    build();
    EXPECT_EQ(hostWidget->banner(), nullptr);
    EXPECT_EQ(hostWidget->areaHeight(), 0);
    EXPECT_EQ(content->parentWidget(), hostWidget);

    status().reportUnreachable();
    processEvents();
    ConnectionBanner* banner = hostWidget->banner();
    ASSERT_NE(banner, nullptr);
    EXPECT_EQ(banner->objectName(), ConnectionBanner::kObjectName);
    EXPECT_TRUE(banner->isVisible());
    EXPECT_GT(hostWidget->areaHeight(), 0);
    EXPECT_EQ(hostWidget->areaHeight(), fullHeight());
    // The banner sits above the page.
    EXPECT_LE(banner->mapTo(hostWidget, QPoint(0, banner->height())).y(),
              content->mapTo(hostWidget, QPoint(0, 0)).y());
    ASSERT_NE(retryButton(), nullptr);
    EXPECT_GE(retryButton()->width(), ConnectionBanner::kRetryMinSize);
    EXPECT_GE(retryButton()->height(), ConnectionBanner::kRetryMinSize);

    // A second report changes nothing: the same banner stays.
    status().reportUnreachable();
    EXPECT_EQ(hostWidget->banner(), banner);

    status().reportReachable();
    settle();
    EXPECT_EQ(hostWidget->banner(), nullptr);
    EXPECT_EQ(hostWidget->areaHeight(), 0);
    EXPECT_EQ(hostWidget->findChild<ConnectionBanner*>(), nullptr);
}

TEST_F(ConnectionBannerTest, RetryShowsTheCheckWhileTheProbeRuns)
{
    build();
    status().reportUnreachable();
    QPushButton* retry = retryButton();
    ASSERT_NE(retry, nullptr);

    QTest::mouseClick(retry, Qt::LeftButton);
    EXPECT_EQ(held.started, 1);
    EXPECT_TRUE(hostWidget->banner()->isChecking());
    EXPECT_FALSE(retry->isEnabled());
    EXPECT_TRUE(retry->text().isEmpty());
    EXPECT_EQ(retry->accessibleName(), ConnectionBanner::kCheckingLabel);
    auto* spinner = retry->findChild<ProgressSpinner*>();
    ASSERT_NE(spinner, nullptr);
    EXPECT_TRUE(spinner->isVisible());
    EXPECT_EQ(spinner->size(), QSize(18, 18));

    // The probe found the server still away: the button comes back, the banner stays.
    held.finish();
    processEvents();
    ASSERT_NE(hostWidget->banner(), nullptr);
    EXPECT_FALSE(hostWidget->banner()->isChecking());
    EXPECT_TRUE(retry->isEnabled());
    EXPECT_EQ(retry->text(), ConnectionBanner::kRetryLabel);
    EXPECT_FALSE(spinner->isVisible());
}

TEST_F(ConnectionBannerTest, RetryDuringAnAutomaticProbeReturnsAtOnce)
{
    build();
    status().reportUnreachable();
    clock.advance(15s); // the periodic recheck starts a probe
    ASSERT_EQ(held.started, 1);
    ASSERT_TRUE(held.running);

    QTest::mouseClick(retryButton(), Qt::LeftButton);
    processEvents();
    EXPECT_EQ(held.started, 1);
    ASSERT_NE(hostWidget->banner(), nullptr);
    EXPECT_FALSE(hostWidget->banner()->isChecking());
    EXPECT_TRUE(retryButton()->isEnabled());
    held.finish();
}

TEST_F(ConnectionBannerTest, ABannerThatComesBackStartsWithoutTheCheck)
{
    build();
    status().reportUnreachable();
    QTest::mouseClick(retryButton(), Qt::LeftButton);
    ASSERT_TRUE(hostWidget->banner()->isChecking());

    // Any answer of the general API ends the banner while its probe still runs.
    status().reportReachable();
    processEvents();
    EXPECT_EQ(hostWidget->banner(), nullptr);
    held.finish();
    processEvents();

    status().reportUnreachable();
    ASSERT_NE(hostWidget->banner(), nullptr);
    EXPECT_FALSE(hostWidget->banner()->isChecking());
    EXPECT_TRUE(retryButton()->isEnabled());
}

TEST_F(ConnectionBannerTest, TheAreaAnimatesItsHeightUnlessMotionIsReduced)
{
    for (const bool reduced : {false, true}) {
        SCOPED_TRACE(reduced ? "reduced motion" : "animated");
        build(reduced);
        QVariantAnimation* grow = animation();
        ASSERT_NE(grow, nullptr);

        status().reportUnreachable();
        ASSERT_NE(hostWidget->banner(), nullptr);
        if (!reduced) {
            EXPECT_EQ(grow->state(), QAbstractAnimation::Running);
            EXPECT_EQ(grow->duration(), ConnectionBannerHost::kAnimationMs);
            // Ease-out: more than half the way at half the time.
            EXPECT_GT(grow->easingCurve().valueForProgress(0.5), 0.5);
            EXPECT_LT(hostWidget->areaHeight(), fullHeight());
            grow->setCurrentTime(grow->duration() / 2);
            EXPECT_GT(hostWidget->areaHeight(), 0);
            EXPECT_LT(hostWidget->areaHeight(), fullHeight());
            // Anchored at the top: the banner keeps its full height and is clipped below.
            EXPECT_EQ(hostWidget->banner()->y(), 0);
            EXPECT_EQ(hostWidget->banner()->height(), fullHeight());
            grow->setCurrentTime(grow->duration());
        }
        EXPECT_EQ(grow->state(), QAbstractAnimation::Stopped);
        EXPECT_EQ(hostWidget->areaHeight(), fullHeight());

        status().reportReachable();
        EXPECT_EQ(hostWidget->banner(), nullptr);
        if (!reduced) {
            // Still seen while the area closes over it, then gone.
            EXPECT_NE(hostWidget->findChild<ConnectionBanner*>(), nullptr);
            grow->setCurrentTime(grow->duration());
        }
        settle();
        EXPECT_EQ(hostWidget->areaHeight(), 0);
        EXPECT_EQ(hostWidget->findChild<ConnectionBanner*>(), nullptr);

        delete hostWidget;
        container.reset();
    }
}

// Against the stand-in server: the banner comes when "/up" gets no answer and goes when it
// answers again, all on the fake clock.
class ConnectionBannerOverTheWire : public BannerFixture
{
protected:
    ConnectionBannerOverTheWire()
    {
        standin::StandInOptions options;
        options.output = [](const std::string&) {};
        stand = std::make_unique<standin::StandInServer>(options);
        stand->start(0);
        const QString base = QString::fromStdString(stand->baseUrl());
        makeContainer({generalApiBaseUrlProvider.overrideWithValue(base),
                       hubBaseUrlProvider.overrideWithValue(base)});
        hostWidget = new ConnectionBannerHost(*container, new QLabel(QStringLiteral("page")));
        place(hostWidget);
    }

    bool reachable() { return container->read(connectionStatusProvider); }

    // Lets the probe's retries run out on the fake clock.
    bool driveProbe(const std::function<bool()>& done)
    {
        return driveUntil([&] {
            if (!clock.pendingDelays().empty())
                clock.advance(clock.pendingDelays().front());
            return done();
        });
    }

    std::unique_ptr<standin::StandInServer> stand;
    ConnectionBannerHost* hostWidget = nullptr;
};

TEST_F(ConnectionBannerOverTheWire, ComesWhenUpIsLostAndGoesWhenItAnswers)
{
    stand->setGeneralApiReachable(false);
    auto probe = container->read(connectionProbeProvider)();
    ASSERT_TRUE(driveProbe([&] { return !reachable(); }));
    ASSERT_NE(hostWidget->banner(), nullptr);
    EXPECT_GT(hostWidget->areaHeight(), 0);

    // The periodic recheck finds the server back.
    stand->setGeneralApiReachable(true);
    ASSERT_TRUE(driveProbe([&] { return reachable(); }));
    EXPECT_EQ(hostWidget->banner(), nullptr);
    EXPECT_EQ(hostWidget->areaHeight(), 0);
}

TEST_F(ConnectionBannerOverTheWire, RetryFindsTheServerBack)
{
    container->read(connectionStatusProvider.notifier()).reportUnreachable();
    ASSERT_NE(hostWidget->banner(), nullptr);

    auto* retry = hostWidget->findChild<QPushButton*>(ConnectionBanner::kRetryObjectName);
    QTest::mouseClick(retry, Qt::LeftButton);
    ASSERT_TRUE(driveUntil([&] { return reachable(); }));
    EXPECT_EQ(hostWidget->banner(), nullptr);
}

} // namespace
} // namespace orvane::banners_test
