#pragma once

// A module loaded as the program loads it: the application image first, then the module beside
// it.

#include <QLibrary>
#include <QString>

#include <gtest/gtest.h>

namespace orvane::testing {

// What the module file `file` answers through its entry `entry`; null, with a failure added, when
// the image or the module cannot be loaded.
template<typename Answer> const Answer* loadedModuleEntry(const char* file, const char* entry)
{
    QLibrary image(QStringLiteral(ORVANE_IMAGE_DIR "/app"));
    if (!image.load()) {
        ADD_FAILURE() << image.errorString().toStdString();
        return nullptr;
    }
    QLibrary module(QStringLiteral(ORVANE_IMAGE_DIR "/") + QLatin1String(file));
    using Entry = const Answer* (*)();
    const auto resolved = reinterpret_cast<Entry>(module.resolve(entry));
    if (!resolved) {
        ADD_FAILURE() << module.errorString().toStdString();
        return nullptr;
    }
    return resolved();
}

} // namespace orvane::testing
