// The entry of the application image `app`: the host loads the image and calls orvane_app_run
// with its main window.
#include "app/app_entry.h"
#include "build_info/build_config.h"

#include <QCoreApplication>
#include <QWidget>

#include <cstdio>
#include <exception>

extern "C" Q_DECL_EXPORT int orvane_app_run(int argc, char** argv, QWidget* window)
{
    // The arguments after the program's name; the application reads none of them yet.
    Q_UNUSED(argc);
    Q_UNUSED(argv);
    if (!window)
        return 1;
    try {
        const QString data = QCoreApplication::applicationDirPath() + QStringLiteral("/data");
        orvane::StartOptions options;
        options.settings = {QString::fromUtf8(orvane::build::kOauthClientId),
                            QString::fromUtf8(orvane::build::kHubApiBaseUrl),
                            QString::fromUtf8(orvane::build::kGeneralApiBaseUrl)};
        options.preferencesPath = orvane::defaultPreferencesPath();
        options.fontsDir = data + QStringLiteral("/assets/fonts");
        orvane::startApplication(*window, options);
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "orvane: start-up failed: %s\n", error.what());
        return 1;
    }
}
