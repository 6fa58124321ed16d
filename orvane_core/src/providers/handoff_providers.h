#pragma once

// Device hand-off: the client, the platform of this build and the device report.

#include "handoff/app_platform.h"
#include "handoff/handoff_repository.h"
#include "providers/api_providers.h"

#include <memory>
#include <optional>

namespace orvane {

// Our desktop builds ship as the Windows program and report windows on every OS.
inline const Provider<AppPlatform> currentAppPlatformProvider{
    [](Ref&) { return AppPlatform::windows; }};

inline const Provider<std::shared_ptr<HandoffRepository>> handoffRepositoryProvider{[](Ref& ref) {
    return std::make_shared<HandoffRepository>(ref.watch(hubApiClientProvider),
                                               ref.watch(appSlugProvider));
}};

namespace detail {
// The hub's name of a platform the device report covers; nothing for any other.
std::optional<QString> deviceReportPlatform(AppPlatform platform);
QCoro::Task<std::optional<DeviceSeen>> reportThisDevice(std::shared_ptr<HandoffRepository> handoff,
                                                        QString platform);
} // namespace detail

// The device report, made once and kept; nothing on another platform or on any failure. Sign-out
// invalidates it so the next user's session reports again.
inline const FutureProvider<std::optional<DeviceSeen>> deviceSeenProvider{
    [](Ref& ref) -> QCoro::Task<std::optional<DeviceSeen>> {
        const auto platform = detail::deviceReportPlatform(ref.watch(currentAppPlatformProvider));
        if (!platform)
            return readyTask(std::optional<DeviceSeen>());
        return detail::reportThisDevice(ref.watch(handoffRepositoryProvider), *platform);
    }};

} // namespace orvane
