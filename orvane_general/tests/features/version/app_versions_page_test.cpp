// The downloads page: what each platform's row says for the release the hub lists and the build
// installed here, the rows that depend on the web and download addresses, and the QR card's two
// widths.

#include "build_info/build_info.h"
#include "build_info/build_info_providers.h"
#include "features/version/app_versions_page.h"
#include "features/version/download_qr_card.h"
#include "handoff/handoff_providers.h"
#include "support/banner_fixture.h"
#include "version/version_providers.h"

#include <QPushButton>

namespace orvane::banners_test::app_versions {
namespace {

// Checks the downloads page in two layers. The first two tests stay on plain data: release()
// builds a download, nativeRowContent() turns a row description into chips, lines and a button,
// and the texts are compared without a widget. The fixture tests build the real page: open()
// replaces the downloads and package info providers, makes the container, then waits until the
// Windows row exists, so a test can look widgets up as soon as it returns. The last test needs
// just a container and resizes a QR card that stands outside the page.
PlatformDownload release(std::optional<QString> version, std::optional<qint64> build)
{
    PlatformDownload download;
    download.version = std::move(version);
    download.buildNumber = build;
    // An address is set even when version and build are not, which is why the "only an address"
    // case still expects a download button.
    download.downloadUrl = QStringLiteral("https://dl.orvane.example/general/setup.exe");
    return download;
}

TEST(AppVersionRows, ChipsLinesAndTheButtonFollowTheReleaseAndTheInstalledBuild)
{
    // The three chip texts read "your device", "up to date" and "has an update".
    const QString thisDevice = QStringLiteral("دستگاه شما");
    const QString upToDate = QStringLiteral("به‌روز است");
    const QString behind = QStringLiteral("به‌روزرسانی دارد");
    PlatformDownload full = release(QStringLiteral("1.22.3"), 112);
    // The row shows this Gregorian date in the Solar Hijri calendar: 2025-03-21 is the first day
    // of 1404, so the expected line ends in 1404/01/01.
    full.releasedAt = QStringLiteral("2025-03-21");
    // 5242880 bytes are 5 * 1024 * 1024, so the expected line says 5.0 megabytes; counting by 1000
    // would give 5.2.
    full.sizeBytes = 5242880;
    struct Case
    {
        const char* name;
        AppPlatform platform;
        std::optional<PlatformDownload> download;
        std::optional<QString> installedVersion;
        std::optional<qint64> installedBuild;
        std::vector<QString> chips;
        std::vector<QString> lines;
        std::optional<QString> button;
        // Compared only when the row has a button, so the value in the "nothing released" case has
        // no effect.
        bool emphasised;
    };
    // The build number decides between the chips, not the version: "the same build" and "a newer
    // build" both list 1.22.3 against an installed 1.22.3, and only 112 against 113 tells them
    // apart. With the installed build unknown there is nothing to compare, so neither chip appears
    // and the button is a plain, emphasised download. The Android case also lists 113 over 112,
    // yet gets no chip, since the installed build is not Android's.
    const std::vector<Case> cases = {
        {"nothing released",
         AppPlatform::windows,
         std::nullopt,
         QStringLiteral("1.22.3"),
         112,
         {thisDevice},
         {QStringLiteral("هنوز نسخه‌ای منتشر نشده است.")},
         std::nullopt,
         false},
        {"only an address",
         AppPlatform::windows,
         release(std::nullopt, std::nullopt),
         QStringLiteral("1.22.3"),
         112,
         {thisDevice},
         {},
         QStringLiteral("دانلود"),
         true},
        {"the same build",
         AppPlatform::windows,
         full,
         QStringLiteral("1.22.3"),
         112,
         {thisDevice, upToDate},
         {QStringLiteral("آخرین نسخه:1.22.3"), QStringLiteral("تاریخ انتشار: 1404/01/01"),
          QStringLiteral("حجم فایل: 5.0 مگابایت")},
         QStringLiteral("دانلود دوباره"),
         false},
        {"a newer build",
         AppPlatform::windows,
         release(QStringLiteral("1.22.3"), 113),
         QStringLiteral("1.22.3"),
         112,
         {thisDevice, behind},
         {QStringLiteral("آخرین نسخه:1.22.3")},
         QStringLiteral("به‌روزرسانی"),
         true},
        {"installed build unknown",
         AppPlatform::windows,
         full,
         QStringLiteral("1.22.3"),
         std::nullopt,
         {thisDevice},
         {QStringLiteral("آخرین نسخه:1.22.3"), QStringLiteral("تاریخ انتشار: 1404/01/01"),
          QStringLiteral("حجم فایل: 5.0 مگابایت")},
         QStringLiteral("دانلود"),
         true},
        {"android on windows",
         AppPlatform::android,
         release(QStringLiteral("1.22.3"), 113),
         QStringLiteral("1.22.3"),
         112,
         {},
         {QStringLiteral("آخرین نسخه:1.22.3")},
         QStringLiteral("دانلود"),
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The host system is left out here and takes its default, which has to count as Windows
        // for the "your device" chip to appear in the Windows cases. The title and icon are
        // placeholders that no check reads.
        const RowCardContent content = nativeRowContent(
            NativeRow{c.platform, QStringLiteral("t"), QStringLiteral("i"), c.download,
                      AppPlatform::windows, c.installedVersion, c.installedBuild});
        std::vector<QString> chips;
        for (const RowChip& chip : content.chips)
            chips.push_back(chip.text);
        EXPECT_EQ(chips, c.chips);
        std::vector<QString> lines;
        // Label and value are joined with nothing between them, so the expected texts fix the
        // spacing exactly: the version line has no space after its colon, while the date and size
        // lines do.
        for (const VersionLine& line : content.lines)
            lines.push_back(line.label + line.value);
        EXPECT_EQ(lines, c.lines);
        // A missing button becomes nullopt, so a button that should not be there fails the same
        // comparison as a wrong text.
        EXPECT_EQ(content.button ? std::optional(content.button->text) : std::nullopt, c.button);
        if (content.button) {
            EXPECT_EQ(content.button->emphasised, c.emphasised);
            // Reads the case's download without a check, so a new case that expects a button must
            // also carry a release.
            EXPECT_EQ(content.button->link, c.download->downloadUrl);
        }
        // The install steps come with a release, never without one.
        EXPECT_EQ(content.installGuide.has_value(), c.download.has_value());
    }
}

// The installed build is this device's: only the row of this device's own installer says whether
// it is up to date. Elsewhere the Windows row is another platform's download, as Android's is.
TEST(AppVersionRows, TheWindowsRowIsThisDeviceOnlyOnWindows)
{
    const QString thisDevice = QStringLiteral("دستگاه شما");
    const QString upToDate = QStringLiteral("به‌روز است");
    const QString download = QStringLiteral("دانلود");
    const QString again = QStringLiteral("دانلود دوباره");
    const struct
    {
        AppPlatform row;
        HostSystem host;
        // What isThisDevice() must answer for the row; the chips and the button text below follow
        // from it.
        bool mine;
        std::vector<QString> chips;
        QString button;
    } cases[] = {
        {AppPlatform::windows, HostSystem::windows, true, {thisDevice, upToDate}, again},
        // Every desktop build runs as the Windows program, on whatever system it is.
        {AppPlatform::windows, HostSystem::gnuLinux, false, {}, download},
        {AppPlatform::windows, HostSystem::macos, false, {}, download},
        {AppPlatform::android, HostSystem::gnuLinux, false, {}, download},
        {AppPlatform::android, HostSystem::windows, false, {}, download},
    };
    for (const auto& c : cases) {
        // The cases have no names, so the trace is a number: the row's platform value times ten
        // plus the host's value.
        SCOPED_TRACE(int(c.row) * 10 + int(c.host));
        // Release and installed build are both 112 in each case, so any difference in the result
        // comes from the row's platform and the host alone. The running platform stays windows
        // even for the Linux and macOS hosts.
        NativeRow row{c.row,
                      QStringLiteral("t"),
                      QStringLiteral("i"),
                      release(QStringLiteral("1.22.3"), 112),
                      AppPlatform::windows,
                      QStringLiteral("1.22.3"),
                      112,
                      c.host};
        EXPECT_EQ(row.isThisDevice(), c.mine);
        const RowCardContent content = nativeRowContent(row);
        std::vector<QString> chips;
        for (const RowChip& chip : content.chips)
            chips.push_back(chip.text);
        EXPECT_EQ(chips, c.chips);
        // Stops the test here when there is no button, because the next lines read through the
        // optional.
        ASSERT_TRUE(content.button.has_value());
        EXPECT_EQ(content.button->text, c.button);
        // What is not a download again is the emphasised one.
        EXPECT_EQ(content.button->emphasised, c.button != again);
    }
}

class AppVersionsPageTest : public BannerFixture
{
protected:
    // Can be called more than once in a test: each call makes a new container and points `page` at
    // a new page. The caller's overrides go in beside the two set here. A failed wait returns from
    // open() alone, and the calling test carries on.
    void open(AppDownloads downloads, std::vector<Override> extra = {})
    {
        // The downloads are captured by value, because the provider may run its coroutine after
        // the parameter of open() is gone.
        extra.push_back(appDownloadsProvider.overrideWith(
            [downloads](Ref&) -> QCoro::Task<AppDownloads> { co_return downloads; }));
        // The installed program is 1.22.3 build 112, the same as the releases the tests list, so
        // on a Windows host the Windows row belongs to an up-to-date device. The build number is
        // text here, while a release carries it as an integer.
        extra.push_back(
            packageInfoProvider.overrideWith([](Ref&) -> QCoro::Task<std::optional<PackageInfo>> {
                co_return PackageInfo{QStringLiteral("1.22.3"), QStringLiteral("112")};
            }));
        makeContainer(std::move(extra));
        page = new AppVersionsPage(*container);
        place(page);
        // The downloads come from a coroutine, so the rows may not be there right after the page
        // is placed.
        ASSERT_TRUE(driveUntil([&] {
            return page->findChild<QWidget*>(QStringLiteral("app-versions-windows")) != nullptr;
        }));
    }
    // In the dialog open over the page, if any.
    template<typename W = QWidget> static W* inDialog(const QString& key)
    {
        // The search starts from the application's top-level widgets and not from the page, so it
        // finds the dialog whether its barrier is a window of its own or a child of one.
        const QString barrier = QStringLiteral("modal-barrier");
        for (QWidget* top : QApplication::topLevelWidgets()) {
            std::vector<QWidget*> barriers;
            // findChildren() leaves out the widget it is called on, so a top-level barrier has to
            // be added by hand.
            if (top->objectName() == barrier)
                barriers.push_back(top);
            for (QWidget* inside : top->findChildren<QWidget*>(barrier))
                barriers.push_back(inside);
            // A hidden barrier is passed over, so a dialog that has been closed but not yet
            // deleted does not count as open.
            for (QWidget* open : barriers)
                if (open->isVisible())
                    if (W* found = open->findChild<W*>(key))
                        return found;
        }
        // Null means no visible dialog holds the key, which lets tests wait for a dialog to come
        // and also for it to go.
        return nullptr;
    }
    // Looks only inside the page opened last and gives null when the key is absent; open() must
    // have run first.
    template<typename W = QWidget> W* find(const QString& key) { return page->findChild<W*>(key); }
    AppVersionsPage* page = nullptr;
};

// Every label's text under `root`, joined.
QString labelsIn(const QWidget* root)
{
    // The line break keeps a searched word from matching across the end of one label and the start
    // of the next. Hidden labels are included, as findChildren() does not look at visibility.
    QStringList texts;
    for (const QLabel* label : root->findChildren<QLabel*>())
        texts << label->text();
    return texts.join(u'\n');
}

TEST_F(AppVersionsPageTest, ThisDeviceIsNamedByItsSystemAndTheProductInPersian)
{
    AppDownloads downloads;
    downloads.windows = release(QStringLiteral("1.22.3"), 112);
    downloads.android = release(QStringLiteral("1.22.3"), 112);
    const QString thisDevice = QStringLiteral("دستگاه شما");
    // The same downloads are shown on both hosts, so the "your device" chip on the Windows row can
    // only come and go with the host system. The Android row must lack it on both.
    for (const HostSystem host : {HostSystem::windows, HostSystem::gnuLinux}) {
        SCOPED_TRACE(int(host));
        open(downloads, {hostSystemProvider.overrideWithValue(host)});
        EXPECT_EQ(labelsIn(find(QStringLiteral("app-versions-windows"))).contains(thisDevice),
                  host == HostSystem::windows);
        EXPECT_FALSE(labelsIn(find(QStringLiteral("app-versions-android"))).contains(thisDevice));
    }

    // The product's name in Persian letters inside Persian text, the install steps too.
    EXPECT_FALSE(labelsIn(page).contains(QStringLiteral("Orvane")));
    // The check for the Latin name alone would also pass on a page that does not name the product,
    // so the Persian name has to be found too. The page looked at is the one from the loop's last
    // round, on Linux.
    EXPECT_TRUE(labelsIn(page).contains(QStringLiteral("اوروان")));
    QTest::mouseClick(find<QPushButton>(AppVersionsPage::kIosGuideButtonKey), Qt::LeftButton);
    ASSERT_TRUE(driveUntil([&] { return inDialog(AppVersionsPage::kIosGuideKey) != nullptr; }));
    const QString guide = labelsIn(inDialog(AppVersionsPage::kIosGuideKey));
    EXPECT_FALSE(guide.contains(QStringLiteral("Orvane"))) << guide.toStdString();
    EXPECT_TRUE(guide.contains(QStringLiteral("اوروان"))) << guide.toStdString();
    QTest::keyClick(inDialog(AppVersionsPage::kIosGuideKey), Qt::Key_Escape);
}

TEST_F(AppVersionsPageTest, WhatDependsOnTheAddresses)
{
    // Carries a Windows release but neither a web nor a download address, and is not marked as a
    // fallback, so the QR card, the web button and the note must all be absent.
    AppDownloads none;
    none.windows = release(QStringLiteral("1.22.3"), 112);
    open(none);
    EXPECT_EQ(find(DownloadQrCard::kKey), nullptr);
    EXPECT_EQ(find(AppVersionsPage::kWebOpenKey), nullptr);
    EXPECT_EQ(find(AppVersionsPage::kFallbackNoteKey), nullptr);
    QTest::mouseClick(find<QPushButton>(AppVersionsPage::kIosGuideButtonKey), Qt::LeftButton);
    ASSERT_TRUE(driveUntil([&] { return inDialog(AppVersionsPage::kIosGuideKey) != nullptr; }));
    // Without a web address the dialog offers only to close.
    EXPECT_EQ(inDialog<QPushButton>(AppVersionsPage::kIosOpenWebKey), nullptr);
    QTest::keyClick(inDialog(AppVersionsPage::kIosGuideKey), Qt::Key_Escape);
    // inDialog() searches all windows, so the guide has to be gone before the next page is opened;
    // otherwise a later lookup could still find it.
    ASSERT_TRUE(driveUntil([&] { return inDialog(AppVersionsPage::kIosGuideKey) == nullptr; }));

    // The opposite setup: both addresses and the fallback mark, but no releases. open() still
    // finds the Windows row, since a row is shown without a release too.
    AppDownloads all;
    all.webUrl = QStringLiteral("https://app.orvane.example/general");
    all.getUrl = QStringLiteral("https://hub.orvane.example/get/general");
    all.isFallback = true;
    open(all);
    EXPECT_NE(find(DownloadQrCard::kKey), nullptr);
    EXPECT_NE(find(AppVersionsPage::kFallbackNoteKey), nullptr);
    QTest::mouseClick(find<QPushButton>(AppVersionsPage::kWebOpenKey), Qt::LeftButton);
    ASSERT_TRUE(driveUntil([&] { return !opened.empty(); }));
    EXPECT_EQ(opened.back().first, *all.webUrl);
}

TEST_F(AppVersionsPageTest, TheQrCodeShowsFromFiveHundredTwentyUnitsOn)
{
    makeContainer();
    DownloadQrCard card(*container, QStringLiteral("https://get.orvane.example/general"));
    // isVisible() is false for any child of a hidden window, so the card must be shown before the
    // QR code's visibility means anything.
    card.show();
    // 520 is the first width that shows the code and 519 the last that does not. One card goes
    // through both, so it has to switch on a resize and not only when built.
    for (const auto& [width, wide] : {std::pair{520, true}, std::pair{519, false}}) {
        card.resize(width, 300);
        processEvents();
        EXPECT_EQ(card.findChild<QWidget*>(DownloadQrCard::kQrKey)->isVisible(), wide) << width;
        // The wide hint starts with the Persian word for "camera", telling the reader to scan;
        // without the code on show the text must start differently.
        EXPECT_EQ(card.findChild<QLabel*>(DownloadQrCard::kHintKey)
                      ->text()
                      .startsWith(QStringLiteral("دوربین")),
                  wide)
            << width;
    }
}

} // namespace
} // namespace orvane::banners_test::app_versions
