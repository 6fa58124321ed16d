/*
 * Maps the system's type strings to a HostSystem and that to its Persian name.
 */
#include "handoff/host_system.h"

namespace orvane {

HostSystem hostSystemOf(const QString& productType, const QString& kernelType)
{
    if (kernelType == QLatin1String("winnt") || productType == QLatin1String("windows"))
        return HostSystem::windows;
    if (kernelType == QLatin1String("darwin") || productType == QLatin1String("macos") ||
        productType == QLatin1String("osx"))
        return HostSystem::macos;
    // Decided by the kernel alone, because the product type on Linux names the distribution, such
    // as "debian".
    if (kernelType == QLatin1String("linux"))
        return HostSystem::gnuLinux;
    return HostSystem::other;
}

QString hostSystemName(HostSystem system)
{
    switch (system) {
    case HostSystem::windows:
        return QStringLiteral("ویندوز");
    case HostSystem::gnuLinux:
        return QStringLiteral("لینوکس");
    case HostSystem::macos:
        return QStringLiteral("مک");
    // Leaves the switch for the empty string, so callers must handle a missing name.
    case HostSystem::other:
        break;
    }
    return QString();
}

} // namespace orvane
