/*
 * Loads the UI font's two files into Qt's application font database and reports whether both were
 * accepted.
 */
#include "app/app_fonts.h"

#include <QDir>
#include <QFontDatabase>

namespace orvane {

bool registerAppFonts(const QString& fontsDir)
{
    bool all = true;
    // The load stands left of "&& all" so that a failed first file does not skip the second.
    for (const char* file : {"Vazirmatn-Regular.ttf", "Vazirmatn-Bold.ttf"})
        all =
            QFontDatabase::addApplicationFont(QDir(fontsDir).filePath(QLatin1String(file))) >= 0 &&
            all;
    return all;
}

} // namespace orvane
