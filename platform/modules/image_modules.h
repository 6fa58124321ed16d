#pragma once

// Parts of the program that need a large library of their own (Qt Charts, Qt PDF and Qt Print
// Support, Qt Network) live in modules beside the application image and load when first used, so
// a start does not map, relocate and bind what it does not show.

#include <QFunctionPointer>

class QLoggingCategory;

namespace orvane {

// The entry `entry` of the module file `file` in the folder the application image was loaded
// from, the module loaded for good (what it made lives until the window closes); null, with the
// reason and `consequence` logged to `category`, when the module cannot be loaded.
QFunctionPointer imageModuleEntry(const char* file, const char* entry,
                                  const QLoggingCategory& category, const char* consequence);

// What a module answers through its entry: from `linkedIn`, the entry itself where a program links
// the module in (the tests: a weak symbol, null in the image), else from the module file loaded
// as imageModuleEntry() does.
template<typename Answer>
const Answer* imageModule(const Answer* (*linkedIn)(), const char* file, const char* entry,
                          const QLoggingCategory& category, const char* consequence)
{
    if (linkedIn)
        return linkedIn();
    using Entry = const Answer* (*)();
    const auto loaded =
        reinterpret_cast<Entry>(imageModuleEntry(file, entry, category, consequence));
    return loaded ? loaded() : nullptr;
}

} // namespace orvane
