#pragma once

// Parts of the program that need a large library of their own (Qt Charts, Qt PDF and Qt Print
// Support) live in modules beside the application image and load when first used, so a start
// does not map, relocate and bind what it does not show.

#include <QFunctionPointer>

class QLoggingCategory;

namespace orvane {

// The entry `entry` of the module file `file` in the folder the application image was loaded
// from, the module loaded for good (what it made lives until the window closes); null, with the
// reason and `consequence` logged to `category`, when the module cannot be loaded.
QFunctionPointer imageModuleEntry(const char* file, const char* entry,
                                  const QLoggingCategory& category, const char* consequence);

} // namespace orvane
