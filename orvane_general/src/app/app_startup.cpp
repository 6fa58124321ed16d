/*
 * Turns the build settings and the preferences store into the overrides the root scope starts
 * from. The client id only has to be present, while the two base URLs must also pass an address
 * check; the first setting that fails throws a StartupError, so no partial list is returned. The
 * later entries bring behaviour rather than settings: one sends an opened push message to the
 * router, another asks the user where to save a catalog file.
 */
#include "app/app_startup.h"

#include "api/hub_api_client.h"
#include "catalog/catalog_providers.h"
#include "foundation/foundation_providers.h"
#include "notifications/notifications_providers.h"
#include "platform/router/router.h"
#include "platform/ui/file_dialogs.h"
#include "router/router_provider.h"

#include <QWidget>

#include <QApplication>
#include <QStandardPaths>

namespace orvane {
namespace {

// The empty check comes first, so a missing URL is reported as not set rather than as a bad
// address.
QString requireApiBaseUrl(const QString& value, const QString& name)
{
    const QString url = requireDefine(value, name);
    if (!isAllowedApiBaseUrl(url))
        throw StartupError(QStringLiteral("%1 must be an https URL (plain http only to a loopback "
                                          "host such as 127.0.0.1), not \"%2\".")
                               .arg(name, url)
                               .toStdString());
    return url;
}

// The window the user works in: the active one, else the one showing the program.
QWidget* workingWindow()
{
    // Qt gives no active window while another program has the focus; the search below then picks a
    // visible top-level window with a child named "app-root".
    if (QWidget* active = QApplication::activeWindow())
        return active;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible() && window->findChild<QWidget*>(QStringLiteral("app-root")))
            return window;
    return nullptr;
}

// The system's save dialog over the window the user works in, offering only the file type asked
// for.
QCoro::Task<std::optional<QString>> chooseCatalogSaveLocation(CatalogSaveRequest request)
{
    // The extension comes without its dot: "xlsx" gives the pattern "*.xlsx".
    SaveFileRequest dialog{request.title, QStringLiteral("فایل اکسل (*.%1)").arg(request.extension),
                           request.proposedName, request.extension};
    co_return co_await chooseSaveFile(workingWindow(), std::move(dialog));
}

} // namespace

QString requireDefine(const QString& value, const QString& name)
{
    if (!value.isEmpty())
        return value;
    // arg() fills both places of %1, so the text names the setting and the exact cmake option.
    throw StartupError(QStringLiteral("%1 is not set. Set it in the build settings "
                                      "(cmake -D%1=...) before building; README.md lists them.")
                           .arg(name)
                           .toStdString());
}

std::vector<Override> rootOverrides(const BuildSettings& settings,
                                    std::shared_ptr<PreferencesStore> preferences)
{
    std::vector<Override> overrides;
    overrides.push_back(oauthClientIdProvider.overrideWithValue(
        requireDefine(settings.oauthClientId, QStringLiteral("OAUTH_CLIENT_ID"))));
    overrides.push_back(hubBaseUrlProvider.overrideWithValue(
        requireApiBaseUrl(settings.hubApiBaseUrl, QStringLiteral("HUB_API_BASE_URL"))));
    overrides.push_back(generalApiBaseUrlProvider.overrideWithValue(
        requireApiBaseUrl(settings.generalApiBaseUrl, QStringLiteral("GENERAL_API_BASE_URL"))));
    overrides.push_back(sharedPreferencesProvider.overrideWithValue(std::move(preferences)));
    overrides.push_back(appSlugProvider.overrideWithValue(QStringLiteral("general")));
    // An opened push message reaches its screen through the application's router.
    overrides.push_back(pushNavigatorProvider.overrideWith([](Ref& ref) {
        // The router is read when a message is opened, not while this list is built.
        return PushNavigator(
            [ref](const QString& location) mutable { ref.read(routerProvider)->push(location); });
    }));
    overrides.push_back(catalogSaveLocationChooserProvider.overrideWithValue(
        CatalogSaveLocationChooser(&chooseCatalogSaveLocation)));
    return overrides;
}

QString defaultPreferencesPath()
{
    // Qt only names the folder here; it may not exist yet.
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) +
           QStringLiteral("/preferences.json");
}

} // namespace orvane
