#include "app/app_entry.h"

#include "app/app_fonts.h"
#include "app/app_root.h"
#include "features/auth/login_page.h"
#include "platform/storage/secure_storage.h"
#include "widgets/build_info_label.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QMainWindow>
#include <QTranslator>
#include <QVBoxLayout>

namespace orvane {
namespace {

// The Persian texts of Qt's own dialogs and context menus.
void installQtTranslations(QApplication& app)
{
    auto* translator = new QTranslator(&app);
    if (translator->load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(translator);
    else
        delete translator;
}

void placeRoot(QWidget& window, AppRoot* root)
{
    if (auto* mainWindow = qobject_cast<QMainWindow*>(&window)) {
        mainWindow->setCentralWidget(root);
        return;
    }
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(root);
}

} // namespace

AppRoot* startApplication(QWidget& window, const StartOptions& options)
{
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app)
        throw StartupError("The application image needs a QApplication.");

    // Its work overlaps the building of the window; the restore's first read would wait for it.
    KeychainSecureStorage::prepare();
    std::shared_ptr<PreferencesStore> preferences =
        JsonFilePreferencesStore::open(options.preferencesPath);
    auto container =
        std::make_unique<ProviderContainer>(rootOverrides(options.settings, preferences));

    QLocale::setDefault(QLocale(QLocale::Persian, QLocale::Iran));
    QGuiApplication::setLayoutDirection(Qt::RightToLeft);
    installQtTranslations(*app);
    if (!registerAppFonts(options.fontsDir))
        qWarning("The UI font is missing from %s; using the system font.",
                 qPrintable(options.fontsDir));

    auto* root = new AppRoot(std::move(container), *app);
    placeRoot(window, root);
    // A start without a stored session lands on the sign-in page: its picture is decoded while
    // the window shows the wait for the stored session.
    LoginPage::prepareBrand(root->container(), window.devicePixelRatioF());
    BuildInfoLabel::prepareFont(root->container());
    window.setWindowTitle(AppRoot::kTitle);
    return root;
}

} // namespace orvane
