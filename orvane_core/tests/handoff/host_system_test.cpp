/*
 * Checks how the product and kernel names given by QSysInfo become a HostSystem and its Persian
 * name, and that the provider applies the same mapping to the running machine.
 */
#include "handoff/handoff_providers.h"
#include "handoff/host_system.h"
#include "platform/providers/providers.h"

#include <QSysInfo>

#include <gtest/gtest.h>

namespace orvane {
namespace {

TEST(HostSystem, TheSystemQSysInfoNamesAndItsPersianName)
{
    // Linux distributions each report their own product name, so "debian" and "ubuntu" are both
    // recognised by the "linux" kernel. A system outside the table becomes other, whose name is
    // empty.
    const struct
    {
        const char* product;
        const char* kernel;
        HostSystem system;
        QString name;
    } cases[] = {
        {"windows", "winnt", HostSystem::windows, QStringLiteral("ویندوز")},
        {"debian", "linux", HostSystem::gnuLinux, QStringLiteral("لینوکس")},
        {"ubuntu", "linux", HostSystem::gnuLinux, QStringLiteral("لینوکس")},
        {"macos", "darwin", HostSystem::macos, QStringLiteral("مک")},
        {"osx", "darwin", HostSystem::macos, QStringLiteral("مک")},
        {"freebsd", "freebsd", HostSystem::other, QString()},
        {"unknown", "", HostSystem::other, QString()},
    };
    for (const auto& c : cases) {
        // Adds the product to the message of either check below.
        SCOPED_TRACE(c.product);
        const HostSystem system =
            hostSystemOf(QString::fromLatin1(c.product), QString::fromLatin1(c.kernel));
        EXPECT_EQ(system, c.system);
        EXPECT_EQ(hostSystemName(system), c.name);
    }
}

TEST(HostSystem, ThisDeviceIsNamedByItsOwnSystemWhileTheBuildStaysWindows)
{
    // Built without overrides, so the providers' own defaults are read.
    ProviderContainer container;
    EXPECT_EQ(container.read(hostSystemProvider),
              hostSystemOf(QSysInfo::productType(), QSysInfo::kernelType()));
#ifdef Q_OS_LINUX
    // The comparison above uses the mapping on both sides; this one pins the result to a fixed
    // value.
    EXPECT_EQ(container.read(hostSystemProvider), HostSystem::gnuLinux);
#endif
    // What the server and the program's logic are told does not follow it.
    EXPECT_EQ(container.read(currentAppPlatformProvider), AppPlatform::windows);
    EXPECT_FALSE(container.read(cameraAvailableProvider));
}

} // namespace
} // namespace orvane
