#include "providers/handoff_providers.h"

namespace orvane::detail {

std::optional<QString> deviceReportPlatform(AppPlatform platform)
{
    switch (platform) {
    case AppPlatform::android:
        return QStringLiteral("android");
    case AppPlatform::windows:
        return QStringLiteral("windows");
    case AppPlatform::web:
        return QStringLiteral("web");
    case AppPlatform::ios:
        return QStringLiteral("ios");
    case AppPlatform::other:
        break;
    }
    return std::nullopt;
}

QCoro::Task<std::optional<DeviceSeen>> reportThisDevice(std::shared_ptr<HandoffRepository> handoff,
                                                        QString platform)
{
    try {
        co_return co_await handoff->reportDevice(std::move(platform));
    } catch (...) {
        // The report is a hint for the downloads page; without it the page shows its default.
        co_return std::nullopt;
    }
}

} // namespace orvane::detail
