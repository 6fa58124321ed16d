#pragma once

// The operating system the program actually runs on, for what the user is shown: "this device"
// is named by it. The server and the program's logic still get the build's AppPlatform, which
// our desktop builds report as windows on every system.

#include <QString>

namespace orvane {

enum class HostSystem { windows, gnuLinux, macos, other };

// From QSysInfo's product type ("windows", "macos", "debian", …) and kernel type ("winnt",
// "darwin", "linux", …).
HostSystem hostSystemOf(const QString& productType, const QString& kernelType);

// «ویندوز», «لینوکس» or «مک»; empty for another system.
QString hostSystemName(HostSystem system);

} // namespace orvane
