/*
 * Checks start-up from the build settings to the first page on screen. The early tests hand
 * BuildSettings to rootOverrides(), which either throws a StartupError or returns the entries for
 * a ProviderContainer; the later ones start a whole window through startApplication() and follow
 * the router to the sign-in page. Layout direction, locale, style sheet, fonts and plugins belong
 * to the process, so the fixture puts the first three back after each test, and the tests about
 * what gets loaded run in a process of their own.
 */
#include "app/app_entry.h"
#include "app/app_fonts.h"
#include "app/app_root.h"
#include "catalog/catalog_export.h"
#include "catalog/catalog_providers.h"
#include "foundation/foundation_providers.h"
#include "platform/router/router.h"
#include "platform/testing/sync_await.h"
#include "router/router_provider.h"
#include "widgets/asset_bundle.h"
#include "widgets/material_icons.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QFontDatabase>
#include <QLocale>
#include <QMainWindow>
#include <QPointer>
#include <QTemporaryDir>

#include <cstdio>

#include <gtest/gtest.h>

namespace orvane {
namespace {

// Holds both kinds of address that pass: https to another host and plain http to this machine. The
// failing cases are mostly made from it by with().
const BuildSettings kGood{QStringLiteral("demo-client"), QStringLiteral("https://hub.example.ir"),
                          QStringLiteral("http://127.0.0.1:8000")};

// Which setting stops start-up, if any.
struct SettingsCase
{
    // Also the suffix of the test's name, so it has to be unique and made of letters, digits or
    // underscores.
    const char* name;
    BuildSettings settings;
    const char* failingSetting; // null: start-up goes on
};

class StartupSettingsTest : public ::testing::TestWithParam<SettingsCase>
{
};

// A refused start must name the first bad setting at the very beginning of its message and mention
// neither of the other two. That shows the check stops at the first fault instead of gathering
// them.
TEST_P(StartupSettingsTest, areCheckedInOrder)
{
    const SettingsCase& c = GetParam();
    auto preferences = std::make_shared<MemoryPreferencesStore>();
    if (!c.failingSetting) {
        // The five start-up values, the router as the push messages' navigator and the
        // catalog's save dialog.
        EXPECT_EQ(rootOverrides(c.settings, preferences).size(), 7u);
        return;
    }
    try {
        rootOverrides(c.settings, preferences);
        // Reached only when nothing was thrown; an exception of another type is not caught here
        // and fails the test as well.
        FAIL() << "start-up went on";
    } catch (const StartupError& error) {
        const QString message = QString::fromUtf8(error.what());
        EXPECT_TRUE(message.startsWith(QLatin1String(c.failingSetting))) << error.what();
        for (const char* other : {"OAUTH_CLIENT_ID", "HUB_API_BASE_URL", "GENERAL_API_BASE_URL"}) {
            if (qstrcmp(other, c.failingSetting) != 0) {
                EXPECT_FALSE(message.contains(QLatin1String(other))) << error.what();
            }
        }
    }
}

// Takes `base` by value, so kGood itself stays as it is. For example,
// with(&BuildSettings::generalApiBaseUrl, QString()) is kGood with that one address empty.
BuildSettings with(QString BuildSettings::*field, QString value, BuildSettings base = kGood)
{
    base.*field = std::move(value);
    return base;
}

// The order is client id, hub, general. allEmpty has three faults and reports the client id;
// hubAndGeneralEmpty has two and reports the hub. In the last case the hub is set but is plain
// http to another host, and it is still reported before the empty general address: a setting is
// checked completely before the next one is looked at.
INSTANTIATE_TEST_SUITE_P(
    Cases, StartupSettingsTest,
    ::testing::Values(
        SettingsCase{"allSet", kGood, nullptr},
        SettingsCase{"allEmpty", BuildSettings{}, "OAUTH_CLIENT_ID"},
        SettingsCase{"hubAndGeneralEmpty",
                     BuildSettings{QStringLiteral("demo-client"), QString(), QString()},
                     "HUB_API_BASE_URL"},
        SettingsCase{"generalEmptyAfterTwoPassed",
                     with(&BuildSettings::generalApiBaseUrl, QString()), "GENERAL_API_BASE_URL"},
        SettingsCase{"clientIdEmptyAlone", with(&BuildSettings::oauthClientId, QString()),
                     "OAUTH_CLIENT_ID"},
        SettingsCase{"hubRefusedBeforeGeneralIsLookedAt",
                     BuildSettings{QStringLiteral("demo-client"),
                                   QStringLiteral("http://hub.example.ir"), QString()},
                     "HUB_API_BASE_URL"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RequireDefineTest, anEmptySettingNamesItAndPointsToTheBuildSettingsAndTheReadme)
{
    // A value that is set comes back unchanged.
    EXPECT_EQ(requireDefine(QStringLiteral("x"), QStringLiteral("OAUTH_CLIENT_ID")),
              QStringLiteral("x"));
    try {
        requireDefine(QString(), QStringLiteral("GENERAL_API_BASE_URL"));
        FAIL() << "an empty setting passed";
    } catch (const StartupError& error) {
        const QString message = QString::fromUtf8(error.what());
        // The message has to tell the reader what is missing, the build option that sets it and
        // where to read more.
        EXPECT_TRUE(message.contains(QLatin1String("GENERAL_API_BASE_URL is not set")));
        EXPECT_TRUE(message.contains(QLatin1String("-DGENERAL_API_BASE_URL=")));
        EXPECT_TRUE(message.contains(QLatin1String("README.md")));
    }
}

struct UrlCase
{
    const char* url;
    bool allowed;
};

class BaseUrlTest : public ::testing::TestWithParam<UrlCase>
{
};

TEST_P(BaseUrlTest, onlyTlsOrThisMachine)
{
    const UrlCase& c = GetParam();
    auto preferences = std::make_shared<MemoryPreferencesStore>();
    // Each address is tried in both fields while the rest of kGood stays valid, so a refusal can
    // only come from the field under test.
    for (QString BuildSettings::*field :
         {&BuildSettings::hubApiBaseUrl, &BuildSettings::generalApiBaseUrl}) {
        const BuildSettings settings = with(field, QString::fromUtf8(c.url));
        if (c.allowed)
            EXPECT_NO_THROW(rootOverrides(settings, preferences)) << c.url;
        else
            EXPECT_THROW(rootOverrides(settings, preferences), StartupError) << c.url;
    }
}

INSTANTIATE_TEST_SUITE_P(Urls, BaseUrlTest,
                         ::testing::Values(UrlCase{"https://api.example.ir", true},
                                           UrlCase{"https://api.example.ir/v1/", true},
                                           UrlCase{"http://127.0.0.1:8000", true},
                                           UrlCase{"http://localhost:8000", true},
                                           UrlCase{"http://[::1]:8000", true},
                                           UrlCase{"http://api.example.ir", false},
                                           UrlCase{"http://192.168.1.10:8000", false},
                                           UrlCase{"ftp://127.0.0.1", false},
                                           UrlCase{"api.example.ir", false}));

TEST(RootOverridesTest, giveTheRootScopeItsStartUpEntries)
{
    auto preferences = std::make_shared<MemoryPreferencesStore>();
    ProviderContainer container(rootOverrides(kGood, preferences));
    EXPECT_EQ(container.read(oauthClientIdProvider), QStringLiteral("demo-client"));
    EXPECT_EQ(container.read(hubBaseUrlProvider), QStringLiteral("https://hub.example.ir"));
    EXPECT_EQ(container.read(generalApiBaseUrlProvider), QStringLiteral("http://127.0.0.1:8000"));
    // Compares shared pointers: the scope must hand out this very store, not one like it.
    EXPECT_EQ(container.read(sharedPreferencesProvider), preferences);
    EXPECT_EQ(container.read(appSlugProvider), QStringLiteral("general"));
}

// An export in the program: the spreadsheet is saved where the user says in the system's save
// dialog, which never blocks the program while it is open.
TEST(RootOverridesTest, theCatalogSavesThroughTheSaveDialog)
{
    auto preferences = std::make_shared<MemoryPreferencesStore>();
    ProviderContainer container(rootOverrides(kGood, preferences));
    const CatalogExportSaver save = container.read(catalogExportSaverProvider);
    QTemporaryDir folder;
    QWidget window;
    window.show();

    // Polls the top-level windows until a file dialog is on screen. Asking for visibility keeps a
    // closed dialog of the earlier round from being taken for the new one. Gives null when none
    // appears in time.
    const auto openDialog = [] {
        QFileDialog* found = nullptr;
        testing::driveUntil([&] {
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (auto* dialog = qobject_cast<QFileDialog*>(widget);
                    dialog && dialog->isVisible())
                    found = dialog;
            return found != nullptr;
        });
        return found;
    };
    // Saving comes first and cancelling second, in the same folder, so the count of files at the
    // end covers both rounds.
    for (const bool choose : {true, false}) {
        // The user works in the window when choosing the export.
        QApplication::setActiveWindow(&window);
        bool done = false;
        bool saved = false;
        // The lambda captures nothing: its parameters are kept in the coroutine's frame, while
        // captures would die with the temporary lambda once the call returns at its first
        // suspension. `done` and `saved` are references to this round's locals, so the round has
        // to wait for `done` before it ends.
        [](CatalogExportSaver saver, bool& done, bool& saved) -> QCoro::Task<> {
            saved = co_await saver(
                CatalogExportFile{QByteArray("PK-sheet"), QStringLiteral("products-1403.xlsx")});
            done = true;
        }(save, done, saved);
        QFileDialog* dialog = openDialog();
        ASSERT_NE(dialog, nullptr) << "no save dialog opened";
        // The saver has given control back with its dialog open and its result still to come; a
        // blocking dialog would not have let the test get here.
        EXPECT_FALSE(done);
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("ذخیره فایل اکسل"));
        EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
        EXPECT_EQ(dialog->nameFilters(), QStringList{QStringLiteral("فایل اکسل (*.xlsx)")});
        EXPECT_EQ(dialog->parentWidget(), &window) << "over the window the user works in";
        // Fatal, because front() on an empty list is undefined.
        ASSERT_FALSE(dialog->selectedFiles().isEmpty());
        EXPECT_TRUE(
            dialog->selectedFiles().front().endsWith(QStringLiteral("/products-1403.xlsx")));
        if (choose) {
            dialog->setDirectory(folder.path());
            // Typed without its extension: the file still gets it.
            dialog->selectFile(folder.filePath(QStringLiteral("کالاها")));
            // QFileDialog::accept() is protected but QDialog's is public. The call is virtual, so
            // the file dialog's own version still runs.
            static_cast<QDialog*>(dialog)->accept();
        } else {
            dialog->reject();
        }
        // Closing the dialog does not resume the saver on the spot, so the event loop is driven
        // until the coroutine has finished.
        ASSERT_TRUE(testing::driveUntil([&] { return done; }));
        EXPECT_EQ(saved, choose);
    }
    QFile written(folder.filePath(QStringLiteral("کالاها.xlsx")));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), QByteArray("PK-sheet"));
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files).size(), 1) << "a cancel writes nothing";
}

class StartApplicationTest : public ::testing::Test
{
protected:
    // A start changes these for the whole process; left alone, they would carry over into the
    // tests that follow.
    void TearDown() override
    {
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
        QLocale::setDefault(QLocale::c());
        qApp->setStyleSheet(QString());
    }

    // The preferences file lies in a temporary folder made anew for each test, so a start finds
    // nothing stored, not even the cfg folder.
    StartOptions options(BuildSettings settings)
    {
        return StartOptions{std::move(settings), dir.filePath(QStringLiteral("cfg/prefs.json")),
                            QStringLiteral(ORVANE_SOURCE_DIR "/assets/fonts")};
    }

    QTemporaryDir dir;
};

TEST_F(StartApplicationTest, fillsTheWindowWithTheRootRightToLeftInPersian)
{
    QMainWindow window;
    AppRoot* root = startApplication(window, options(kGood));
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(window.centralWidget(), root);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("اوروان"));
    EXPECT_EQ(QGuiApplication::layoutDirection(), Qt::RightToLeft);
    EXPECT_TRUE(root->isRightToLeft());
    EXPECT_EQ(QLocale().language(), QLocale::Persian);
    EXPECT_EQ(QLocale().territory(), QLocale::Iran);
    EXPECT_EQ(QApplication::font().family(), QStringLiteral("Vazirmatn"));
    // QFont::family() gives the name that was asked for, even if no such font is installed; this
    // line shows that the font was really registered.
    EXPECT_TRUE(QFontDatabase::families().contains(QStringLiteral("Vazirmatn")));
    EXPECT_EQ(root->container().read(appSlugProvider), QStringLiteral("general"));
}

TEST_F(StartApplicationTest, anEmptySettingStopsBeforeTheRootExists)
{
    QMainWindow window;
    EXPECT_THROW(startApplication(window, options(with(&BuildSettings::generalApiBaseUrl, {}))),
                 StartupError);
    // The window is still empty, so the settings were checked before a root was put into it.
    EXPECT_EQ(window.centralWidget(), nullptr);
}

// The pages the router puts up, in order, by class: each page is made once, inside the router's
// view. The class is read on the next turn, once the page is whole; a page thrown away by then
// reads as "gone".
class PagesShown : public QObject
{
public:
    QStringList pages;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The event type is tested first, since only then is the cast to QChildEvent valid.
        if (event->type() == QEvent::ChildAdded &&
            watched->objectName() == QLatin1String("router-view") &&
            static_cast<QChildEvent*>(event)->child()->isWidgetType()) {
            // ChildAdded can arrive while the child is still being constructed, when its
            // meta-object is that of a base class. The name is therefore read in a queued call,
            // and the QPointer turns null if the page is deleted before that.
            const QPointer<QObject> child = static_cast<QChildEvent*>(event)->child();
            QMetaObject::invokeMethod(
                this,
                [this, child] {
                    pages << (child ? QString::fromLatin1(child->metaObject()->className())
                                          .remove(QStringLiteral("orvane::"))
                                    : QStringLiteral("gone"));
                },
                Qt::QueuedConnection);
        }
        // The filter only watches; the event goes on to its receiver.
        return QObject::eventFilter(watched, event);
    }
};

// A start with nothing stored waits on the starting page while the restore looks, then builds
// the sign-in page once: not a sign-in page first, thrown away when the restore begins.
TEST_F(StartApplicationTest, aStartWithNothingStoredBuildsTheSignInPageOnceAfterTheRestore)
{
    PagesShown shown;
    // On the application object the filter sees the events of all objects in this thread. It is
    // installed before the start so that the first page is not missed.
    qApp->installEventFilter(&shown);
    QMainWindow window;
    AppRoot* root = startApplication(window, options(kGood));
    window.show();
    const auto router = root->container().read(routerProvider);
    ASSERT_TRUE(testing::driveUntil([&] { return router->location().startsWith("/login?"); }));
    // Lets the queued class names arrive before they are compared.
    testing::processEvents();
    qApp->removeEventFilter(&shown);
    // One joined string checks the pages, their order and that neither was built twice.
    EXPECT_EQ(shown.pages.join(u','), QStringLiteral("StartingPage,LoginPage"));
    // The page the user was heading for travels along, with its slash percent-encoded.
    EXPECT_EQ(router->location(), QStringLiteral("/login?from=%2Fhome"));
}

// The icon fonts and the image plugins are the process's own: a fresh process shows whether the
// start read them. The sign-in page draws no icon and reads its PNG without the plugins, and each
// icon style's font is read when its first icon is drawn.
TEST_F(StartApplicationTest, theSignInPageLoadsNoIconFontNorImagePluginAndEachStyleComesWithItsIcon)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe"); // a fresh process, not a fork of this one
    // The block runs in the child, which reports by its exit code: 1 for icon fonts other than
    // those expected, 2 for a sign-in page never reached, 3 for an image plugin in memory, 0 when
    // all is well. _Exit ends it at once, without running destructors.
    EXPECT_EXIT(
        {
            const auto loaded = [] {
                // Collected in the order of this list, not in that of the font database, so the
                // result can be compared as one string.
                QStringList styles;
                for (const char* family :
                     {"Material Icons", "Material Icons Outlined", "Material Icons Round"})
                    if (QFontDatabase::families().contains(QString::fromLatin1(family)))
                        styles << QString::fromLatin1(family);
                return styles.join(u',');
            };
            const auto expect = [&loaded](const char* step, const QString& styles) {
                // The whole set is compared: a font loaded too early fails the step just as a
                // missing one does.
                if (loaded() != styles) {
                    std::fprintf(stderr, "%s: %s\n", step, qPrintable(loaded()));
                    std::_Exit(1);
                }
            };
            QMainWindow window;
            AppRoot* root = startApplication(window, options(kGood));
            window.show();
            // Past the restore of the stored session, on the sign-in page it ends on.
            const auto router = root->container().read(routerProvider);
            if (!testing::driveUntil([&] { return router->location().startsWith("/login?"); }))
                std::_Exit(2);
            testing::processEvents();
            expect("signing in", QString());
            QFile maps(QStringLiteral("/proc/self/maps"));
            if (maps.open(QIODevice::ReadOnly) && maps.readAll().contains("/imageformats/")) {
                // A loaded plugin shows up in the process's memory map under its folder's name.
                // Where /proc is not available the file does not open and this check is passed
                // over.
                std::fputs("an image plugin was loaded for the sign-in page\n", stderr);
                std::_Exit(3);
            }
            materialIcon(QStringLiteral("search"), Qt::black);
            expect("filled", QStringLiteral("Material Icons"));
            materialIcon(QStringLiteral("search_outlined"), Qt::black);
            expect("outlined", QStringLiteral("Material Icons,Material Icons Outlined"));
            materialIcon(QStringLiteral("search_rounded"), Qt::black);
            expect("rounded",
                   QStringLiteral("Material Icons,Material Icons Outlined,Material Icons Round"));
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

// The brand's PNG is read without loading any image plugin, which the first paint would pay for.
TEST(BundledPngTest, isReadWithoutLoadingTheImagePlugins)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe"); // a fresh process, not a fork of this one
    // The child's exit codes: 1 when the picture is not read or is not 512 wide, 2 when a file
    // that does not exist gives anything but a null pixmap, 3 when an image plugin was loaded.
    EXPECT_EXIT(
        {
            const QPixmap lockup = readBundledPng(
                QStringLiteral(ORVANE_SOURCE_DIR "/assets/brand/horizontal-lockup-512.png"));
            if (lockup.isNull() || lockup.width() != 512)
                std::_Exit(1);
            if (!readBundledPng(QStringLiteral(ORVANE_SOURCE_DIR "/assets/brand/none.png"))
                     .isNull())
                std::_Exit(2);
            QFile maps(QStringLiteral("/proc/self/maps"));
            if (maps.open(QIODevice::ReadOnly) && maps.readAll().contains("/imageformats/"))
                std::_Exit(3);
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

// A picture prepared on a worker is the one made on the spot, taken once: the next asks make it
// again. Each case gives the height drawn and the screen's ratio.
TEST(BundledPngTest, aPreparedPictureIsTheOneMadeOnTheSpot)
{
    const QString lockup =
        QStringLiteral(ORVANE_SOURCE_DIR "/assets/brand/horizontal-lockup-512.png");
    const QString missing = QStringLiteral(ORVANE_SOURCE_DIR "/assets/brand/none.png");
    struct Case
    {
        int height;
        qreal ratio;
        // Height times ratio: 56 at 2.0 is 112 and 32 at 1.5 is 48.
        int pixelHeight;
    };
    for (const Case& c : {Case{56, 1.0, 56}, Case{56, 2.0, 112}, Case{32, 1.5, 48}}) {
        SCOPED_TRACE(c.ratio);
        // Made before anything is prepared, so it is the reference for the pictures below.
        const QImage made = bundledPngAtHeight(lockup, c.height, c.ratio).toImage();
        ASSERT_EQ(made.height(), c.pixelHeight);
        prepareBundledPngAtHeight(lockup, c.height, c.ratio);
        prepareBundledPngAtHeight(lockup, c.height, c.ratio); // one worker for both asks
        const QPixmap prepared = bundledPngAtHeight(lockup, c.height, c.ratio);
        // Checked apart from the pixels, because a picture with the same pixels but another ratio
        // would be drawn at another size.
        EXPECT_EQ(prepared.devicePixelRatio(), c.ratio);
        EXPECT_EQ(prepared.toImage(), made);
        // The prepared picture was handed out by the call above, so this one has to make it again
        // and must come to the same pixels.
        EXPECT_EQ(bundledPngAtHeight(lockup, c.height, c.ratio).toImage(), made) << "taken twice";
    }
    prepareBundledPngAtHeight(missing, 56, 1.0);
    // The first ask meets the worker's failed result and the second tries on the spot; both give a
    // null pixmap, and neither waits forever.
    EXPECT_TRUE(bundledPngAtHeight(missing, 56, 1.0).isNull());
    EXPECT_TRUE(bundledPngAtHeight(missing, 56, 1.0).isNull());
}

TEST(AppFontsTest, aMissingFontFolderIsReported)
{
    QTemporaryDir empty;
    // The folder exists but holds no font, and that already counts as a failure.
    EXPECT_FALSE(registerAppFonts(empty.path()));
    EXPECT_TRUE(registerAppFonts(QStringLiteral(ORVANE_SOURCE_DIR "/assets/fonts")));
}

} // namespace
} // namespace orvane
