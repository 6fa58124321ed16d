#pragma once

// Device hand-off: the client, the platform of this build, what this device is and has, and the
// device report.

#include "handoff/app_platform.h"
#include "handoff/host_system.h"
#include "handoff/qr_approve_controller.h"
#include "handoff/qr_claim_controller.h"
#include "handoff/send_link_controller.h"
#include "platform/providers/provider_entries.h"

#include <memory>
#include <optional>

namespace orvane {

struct DeviceSeen;
class HandoffRepository;

// Our desktop builds ship as the Windows program and report windows on every OS.
extern const Provider<AppPlatform> currentAppPlatformProvider;

// The system this program actually runs on (QSysInfo), for naming this device to the user.
extern const Provider<HostSystem> hostSystemProvider;

// Whether a photo can be taken here. This desktop program has no camera picker: false.
extern const Provider<bool> cameraAvailableProvider;

extern const Provider<std::shared_ptr<HandoffRepository>> handoffRepositoryProvider;

// Claiming a sign-in code on the hub client as this device, signing in through the session.
extern const Provider<QrClaimSource> qrClaimSourceProvider;

// Showing a sign-in code on this signed-in device and deciding on its claim.
extern const Provider<QrApproveSource> qrApproveSourceProvider;

// Sends the user the download link through the hub.
extern const Provider<SendLink> sendLinkProvider;

// The device report, made once and kept; nothing on another platform or on any failure. Sign-out
// invalidates it so the next user's session reports again.
extern const FutureProvider<std::optional<DeviceSeen>> deviceSeenProvider;

} // namespace orvane
