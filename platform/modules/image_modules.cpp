#include "platform/modules/image_modules.h"

#include <QFileInfo>
#include <QLibrary>
#include <QLoggingCategory>

#include <dlfcn.h>

namespace orvane {
namespace {

// An address inside this image, to ask the loader which file it came from.
const char kHere = 0;

// The host loads the image from its data folder, where the modules are.
QString besideThisImage(const char* file)
{
    Dl_info info{};
    if (dladdr(&kHere, &info) == 0 || !info.dli_fname)
        return {};
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath() + u'/' +
           QLatin1String(file);
}

} // namespace

QFunctionPointer imageModuleEntry(const char* file, const char* entry,
                                  const QLoggingCategory& category, const char* consequence)
{
    // Never unloaded: the object only opens the library.
    QLibrary module(besideThisImage(file));
    const QFunctionPointer found = module.resolve(entry);
    if (!found)
        qCWarning(category).noquote() << consequence << module.errorString();
    return found;
}

} // namespace orvane
