#include "widgets/charts/chart_views.h"

#include <QFileInfo>
#include <QLibrary>
#include <QLoggingCategory>

#include <dlfcn.h>

// Defined where the views are linked in; in the application image it stays null and the module
// is loaded instead. Hidden, so the image's link settles it and its symbol table never names it.
extern "C" __attribute__((weak, visibility("hidden"))) const orvane::ChartViewMakers*
orvane_chart_view_makers();

namespace orvane {
namespace {

Q_LOGGING_CATEGORY(lcCharts, "orvane.charts")

constexpr char kModuleFile[] = "libapp_charts.so";
// An address inside this image, to ask the loader which file it came from.
const char kHere = 0;

// Beside the image that holds this code: the host loads the image from its data folder.
QString moduleBesideThisImage()
{
    Dl_info info{};
    if (dladdr(&kHere, &info) == 0 || !info.dli_fname)
        return {};
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath() + u'/' +
           QLatin1String(kModuleFile);
}

const ChartViewMakers* loadModule()
{
    const QString path = moduleBesideThisImage();
    // Never unloaded: views made by it live until the window closes.
    QLibrary module(path);
    using Entry = const ChartViewMakers* (*)();
    const auto entry = reinterpret_cast<Entry>(module.resolve("orvane_chart_view_makers"));
    if (!entry) {
        qCWarning(lcCharts).noquote() << "charts are not shown:" << module.errorString();
        return nullptr;
    }
    return entry();
}

} // namespace

const ChartViewMakers* chartViewMakers()
{
    static const ChartViewMakers* const makers =
        orvane_chart_view_makers ? orvane_chart_view_makers() : loadModule();
    return makers;
}

} // namespace orvane
