// The update banner: where the shell places it, putting a release off, the changelog preview
// and dialog, and the update action.

#include "support/banner_fixture.h"
#include "version/app_downloads.h"
#include "version/version_check_controller.h"
#include "version/version_providers.h"
#include "widgets/orvane_markdown.h"
#include "widgets/update_banner.h"

#include <QPushButton>
#include <QTest>
#include <QTextDocument>

namespace orvane::banners_test {
namespace {

// Builds an offer with release 1.4.0, build 140 as the default. Two calls with the same arguments
// give states that compare equal, which the tests rely on when they check that an offer is
// unchanged.
VersionCheckUpdateAvailable offer(QString version = QStringLiteral("1.4.0"), int build = 140,
                                  QString changelog = QStringLiteral("رفع چند اشکال"))
{
    VersionCheckUpdateAvailable update;
    update.version = std::move(version);
    update.buildNumber = build;
    update.changelog = std::move(changelog);
    return update;
}

class UpdateBannerTest : public BannerFixture
{
protected:
    // The container has to exist before the host, which is built on it. The content label is
    // handed to the host, which must keep it as its own child.
    UpdateBannerTest()
    {
        makeContainer();
        content = new QLabel(QStringLiteral("page"));
        hostWidget = new UpdateBannerHost(*container, content);
        place(hostWidget);
    }

    // Puts a state straight into the controller, with no version check behind it, then runs events
    // so the host can react.
    void setState(VersionCheckState state)
    {
        container->read(versionCheckControllerProvider.notifier()).setState(std::move(state));
        processEvents();
    }
    VersionCheckState state() { return container->read(versionCheckControllerProvider); }

    // Looks the widget up in the banner of the moment, because the host may drop or replace it
    // between calls. Gives null when there is no banner or no such child.
    template<typename W> W* inBanner(const QString& name) const
    {
        return hostWidget->banner() ? hostWidget->banner()->findChild<W*>(name) : nullptr;
    }

    QLabel* content = nullptr;
    UpdateBannerHost* hostWidget = nullptr;
};

TEST_F(UpdateBannerTest, ShownOnlyForAnOfferNotPutOff)
{
    struct Case
    {
        const char* name;
        VersionCheckState state;
        bool shown;
    };
    // The order matters: one host goes through all the states, so the put off case comes right
    // after a shown banner and proves that it is taken down, not merely that none is made.
    const std::vector<Case> cases{
        {"ok", VersionCheckOk{}, false},
        {"offered", offer(), true},
        {"put off", offer().asDismissed(), false},
        // The forced-update screen deals with it.
        {"required", VersionCheckUpdateRequired{QStringLiteral("لازم"), false}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setState(c.state);
        EXPECT_EQ(hostWidget->banner() != nullptr, c.shown);
        EXPECT_EQ(content->parentWidget(), hostWidget);
        if (c.shown) {
            EXPECT_TRUE(hostWidget->banner()->isVisible());
            // QRect::bottom() is the last row inside the rectangle: a banner at 0 with a height of
            // 50 has bottom 49, and content starting at 50 passes.
            EXPECT_LE(hostWidget->banner()->geometry().bottom(), content->geometry().top());
            EXPECT_NE(inBanner<QPushButton>(DismissibleUpdateBanner::kUpdateObjectName), nullptr);
        }
    }
}

TEST_F(UpdateBannerTest, LaterHidesAtOnceAndPutsTheReleaseOff)
{
    setState(offer());
    // Kept so that this same banner can be checked right after the click, before events run and
    // the host removes it.
    DismissibleUpdateBanner* banner = hostWidget->banner();
    ASSERT_NE(banner, nullptr);
    QTest::mouseClick(inBanner<QPushButton>(DismissibleUpdateBanner::kLaterObjectName),
                      Qt::LeftButton);
    // Before the store or the controller have done anything.
    EXPECT_TRUE(banner->isDismissedHere());
    EXPECT_FALSE(banner->isVisible());
    EXPECT_GE(content->geometry().top(), 0);

    // Removal by the host follows the write to the store, so it has to be waited for.
    ASSERT_TRUE(driveUntil([&] { return hostWidget->banner() == nullptr; }));
    // The key joins version and build with a plus: 1.4.0 and 140 give 1.4.0+140.
    EXPECT_EQ(preferences->getText(VersionCheckController::kDismissedKey), "1.4.0+140");
    // The exact match requires the fixture's clock to stand still between the click and this line.
    EXPECT_EQ(preferences->getInt(VersionCheckController::kDismissedAtKey),
              clock.now().toMSecsSinceEpoch());
    EXPECT_EQ(state(), VersionCheckState(offer().asDismissed()));
}

TEST_F(UpdateBannerTest, AFailedPutOffKeepsThisBannerAwayButNotTheNextOne)
{
    // Set before the click, so the put off cannot be stored and the state stays an offer.
    preferences->setFailWrites(true);
    setState(offer());
    DismissibleUpdateBanner* banner = hostWidget->banner();
    QTest::mouseClick(inBanner<QPushButton>(DismissibleUpdateBanner::kLaterObjectName),
                      Qt::LeftButton);
    processEvents();
    // The offer stands, yet the banner on screen does not come back.
    EXPECT_EQ(state(), VersionCheckState(offer()));
    // The same object must still be there, just hidden: the dismissal lives in the banner, not in
    // the controller's state.
    EXPECT_EQ(hostWidget->banner(), banner);
    EXPECT_FALSE(banner->isVisible());

    // The same release with another changelog keeps the same banner, still away.
    setState(offer(QStringLiteral("1.4.0"), 140, QStringLiteral("متن دیگر")));
    EXPECT_EQ(hostWidget->banner(), banner);
    EXPECT_FALSE(banner->isVisible());

    // A banner built afresh offers it again.
    auto* fresh = new UpdateBannerHost(*container, new QLabel);
    place(fresh);
    ASSERT_NE(fresh->banner(), nullptr);
    EXPECT_TRUE(fresh->banner()->isVisible());

    // And so does another release in this host.
    setState(offer(QStringLiteral("1.4.1"), 141));
    ASSERT_NE(hostWidget->banner(), nullptr);
    // Compares addresses only; the old banner is not read again, as the host may have deleted it.
    EXPECT_NE(hostWidget->banner(), banner);
    EXPECT_FALSE(hostWidget->banner()->isDismissedHere());
    EXPECT_TRUE(hostWidget->banner()->isVisible());
}

TEST_F(UpdateBannerTest, TheChangelogShowsAsTwoPlainLinesAndInFullInTheDialog)
{
    // A heading and three list items make four plain lines, with bold text and a link among them.
    // Two lines cannot hold that, so the preview's second line has to end in an ellipsis.
    const QString changelog =
        QStringLiteral("## تازه‌ها\n- **چاپ** فاکتور سریع‌تر شد\n- "
                       "[راهنما](https://orvane.example/help)\n- مورد سوم");
    setState(offer(QStringLiteral("1.4.0"), 140, changelog));
    auto* preview = inBanner<TwoLineText>(DismissibleUpdateBanner::kPreviewObjectName);
    ASSERT_NE(preview, nullptr);
    // text() keeps the whole plain text, while lines() below gives just what is drawn.
    EXPECT_EQ(preview->text(), markdownToPlainText(changelog));
    EXPECT_EQ(preview->lines(),
              QStringList({QStringLiteral("تازه‌ها"),
                           QStringLiteral("• چاپ فاکتور سریع‌تر شد…")}));

    QWidget* details = inBanner<QWidget>(DismissibleUpdateBanner::kDetailsObjectName);
    ASSERT_NE(details, nullptr);
    QTest::mouseClick(details, Qt::LeftButton);
    ASSERT_TRUE(driveUntil([&] { return openModal() != nullptr; }));
    ASSERT_NE(inModal<QWidget>(DismissibleUpdateBanner::kDialogObjectName), nullptr);
    auto* markdown = inModal<OrvaneMarkdown>(QStringLiteral("update-banner-changelog-text"));
    ASSERT_NE(markdown, nullptr);
    // data() is the markdown as it was given; the document read below holds the rendered result.
    EXPECT_EQ(markdown->data(), changelog);
    // Formatted: the list items and the link's label, no markdown marks.
    const QString shown = markdown->document()->toPlainText();
    EXPECT_TRUE(shown.contains(QStringLiteral("مورد سوم")));
    EXPECT_FALSE(shown.contains(QStringLiteral("**")));
    EXPECT_FALSE(shown.contains(QStringLiteral("](")));

    QTest::mouseClick(inModal<QPushButton>(DismissibleUpdateBanner::kDialogCloseObjectName),
                      Qt::LeftButton);
    ASSERT_TRUE(driveUntil([&] { return openModal() == nullptr; }));
    // Only "بعداً" puts the release off.
    EXPECT_EQ(state(), VersionCheckState(offer(QStringLiteral("1.4.0"), 140, changelog)));
}

TEST(ElidedLines, WrapsCutsAndEndsWithAnEllipsis)
{
    QFont font;
    font.setPixelSize(14);
    const QFontMetrics metrics(font);
    const QString word = QStringLiteral("کلمه");
    // Wide enough for two words and the space between them, with two pixels to spare; a third word
    // must wrap. Four words therefore fill two lines exactly and get no ellipsis.
    const int width = metrics.horizontalAdvance(word + QLatin1Char(' ') + word) + 2;
    struct Case
    {
        const char* name;
        QString text;
        QStringList lines;
    };
    const std::vector<Case> cases{
        {"empty", QString(), {}},
        {"one short line", word, {word}},
        {"two lines by width",
         QStringList(4, word).join(u' '),
         {word + u' ' + word, word + u' ' + word}},
        {"line breaks start lines", word + u'\n' + word, {word, word}},
        {"more than two lines by breaks",
         word + u'\n' + word + u'\n' + word,
         {word, word + QStringLiteral("…")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(elidedLines(c.text, font, width, 2), c.lines);
    }
    // Past the second line the text is cut, and what is drawn fits the width.
    const QStringList cut = elidedLines(QStringList(9, word).join(u' '), font, width, 2);
    ASSERT_EQ(cut.size(), 2);
    EXPECT_TRUE(cut.last().endsWith(QStringLiteral("…")));
    EXPECT_LE(metrics.horizontalAdvance(cut.last()), width);
}

// One download situation and its outcome: which address is opened and whether an error message
// follows.
struct ApplyCase
{
    const char* name;
    std::optional<PlatformDownload> windows; // in the hub's list
    bool openerAnswers;
    QString opened; // empty: the link derived from the hub's address
    bool snackBar;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ApplyCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const ApplyCase& c, std::ostream* os)
{
    *os << c.name;
}

class ApplyUpdateTest : public BannerFixture, public ::testing::WithParamInterface<ApplyCase>
{
};

TEST_P(ApplyUpdateTest, OpensThisPlatformsDownloadLink)
{
    const ApplyCase& c = GetParam();
    AppDownloads downloads;
    downloads.windows = c.windows;
    // Made here and not in a constructor, because the override depends on the case.
    makeContainer({appDownloadsProvider.overrideWithValue(downloads)});
    openerAnswers = c.openerAnswers;
    auto* hostWidget = new UpdateBannerHost(*container, new QLabel);
    place(hostWidget);
    container->read(versionCheckControllerProvider.notifier()).setState(offer());

    QTest::mouseClick(
        hostWidget->banner()->findChild<QPushButton*>(DismissibleUpdateBanner::kUpdateObjectName),
        Qt::LeftButton);
    // The opener is reached some event turns after the click. The exact count that follows also
    // guards the reads of the first entry and rules out a second opening.
    ASSERT_TRUE(driveUntil([&] { return !opened.empty(); }));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened.front().first, c.opened.isEmpty()
                                        ? server.baseUrl() + QStringLiteral("/general/windows")
                                        : c.opened);
    EXPECT_TRUE(opened.front().second); // in place of the page where a browser can
    // Gives a message time to appear, which matters as much for the cases that expect none.
    processEvents();
    EXPECT_EQ(snackText(), c.snackBar ? QStringLiteral("باز کردن لینک دانلود ممکن نشد. اتصال "
                                                       "اینترنت را بررسی کنید و دوباره تلاش کنید.")
                                      : QString());
    // Updating is not putting off.
    EXPECT_EQ(container->read(versionCheckControllerProvider), VersionCheckState(offer()));
}

PlatformDownload windowsDownload()
{
    PlatformDownload download;
    download.downloadUrl = QStringLiteral("https://dl.orvane.example/general/setup-1.4.0.exe");
    return download;
}

INSTANTIATE_TEST_SUITE_P(
    Links, ApplyUpdateTest,
    ::testing::Values(
        ApplyCase{"fromTheHub", windowsDownload(), true,
                  QStringLiteral("https://dl.orvane.example/general/setup-1.4.0.exe"), false},
        ApplyCase{"derivedWithoutAWindowsEntry", std::nullopt, true, QString(), false},
        ApplyCase{"notOpened", windowsDownload(), false,
                  QStringLiteral("https://dl.orvane.example/general/setup-1.4.0.exe"), true}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace orvane::banners_test
