/*
 * Binds device hand-off to the hub client. The QR and send-link entries hand out callbacks built
 * on the shared HandoffRepository, so their users need no provider access, and signIn passes a
 * mobile number and a ticket to the session controller. The platform entry feeds both the device
 * name sent with a claim and the report behind deviceSeenProvider.
 */
#include "handoff/handoff_providers.h"

#include "api/api_providers.h"
#include "auth/auth_controller.h"
#include "auth/auth_providers.h"
#include "foundation/foundation_providers.h"
#include "handoff/handoff_repository.h"

#include <QSysInfo>

namespace orvane {

namespace {

// The hub's name of a platform the device report covers; nothing for any other.
std::optional<QString> deviceReportPlatform(AppPlatform platform)
{
    // There is no default label, so a compiler with switch warnings on points here when a platform
    // is added.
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

// Both arguments are taken by value, so the coroutine frame owns them after the caller has
// returned.
QCoro::Task<std::optional<DeviceSeen>> reportThisDevice(std::shared_ptr<HandoffRepository> handoff,
                                                        QString platform)
{
    try {
        // The await has to sit inside the try: returning the task unawaited would let a failed
        // request escape the catch.
        co_return co_await handoff->reportDevice(std::move(platform));
    } catch (...) {
        // The report is a hint for the downloads page; without it the page shows its default.
        co_return std::nullopt;
    }
}

// The name this device goes by in a sign-in code's claim.
QString claimingDeviceName(AppPlatform platform)
{
    // Unlike deviceReportPlatform, this yields a name for any platform: web and other both go by
    // windows.
    switch (platform) {
    case AppPlatform::android:
        return QStringLiteral("android");
    case AppPlatform::ios:
        return QStringLiteral("ios");
    default:
        return QStringLiteral("windows");
    }
}

} // namespace

const Provider<QrClaimSource> qrClaimSourceProvider{[](Ref& ref) {
    std::shared_ptr<HandoffRepository> handoff = ref.watch(handoffRepositoryProvider);
    const QString device = claimingDeviceName(ref.watch(currentAppPlatformProvider));
    QrClaimSource source;
    // The callbacks hold the client by shared_ptr, so it outlives a rebuild of this entry for as
    // long as they are kept.
    source.claim = [handoff, device](QString code) {
        return handoff->qrClaim(std::move(code), device);
    };
    source.poll = [handoff](QString claimId) { return handoff->qrPoll(std::move(claimId)); };
    // Copies the ref and reads the controller only when called, so this entry does not depend on
    // the session and is not rebuilt by a sign-in; mutable lets the call use the captured copy.
    source.signIn = [ref](QString mobile, QString ticket) mutable {
        return ref.read(authControllerProvider.notifier())
            .login(std::move(mobile), std::move(ticket));
    };
    return source;
}};

const Provider<QrApproveSource> qrApproveSourceProvider{[](Ref& ref) {
    std::shared_ptr<HandoffRepository> handoff = ref.watch(handoffRepositoryProvider);
    QrApproveSource source;
    source.create = [handoff] { return handoff->createQr(); };
    source.status = [handoff](QString code) { return handoff->qrStatus(std::move(code)); };
    source.approve = [handoff](QString code) { return handoff->qrApprove(std::move(code)); };
    source.deny = [handoff](QString code) { return handoff->qrDeny(std::move(code)); };
    return source;
}};

const Provider<SendLink> sendLinkProvider{[](Ref& ref) {
    std::shared_ptr<HandoffRepository> handoff = ref.watch(handoffRepositoryProvider);
    return SendLink([handoff](bool sms) { return handoff->sendLink(sms); });
}};

// A fixed answer whatever the operating system; hostSystemProvider is the entry that asks the
// running system.
const Provider<AppPlatform> currentAppPlatformProvider{[](Ref&) { return AppPlatform::windows; }};

const Provider<HostSystem> hostSystemProvider{
    [](Ref&) { return hostSystemOf(QSysInfo::productType(), QSysInfo::kernelType()); }};

// Reports no camera unless a scope overrides it.
const Provider<bool> cameraAvailableProvider{[](Ref&) { return false; }};

const Provider<std::shared_ptr<HandoffRepository>> handoffRepositoryProvider{[](Ref& ref) {
    return std::make_shared<HandoffRepository>(ref.watch(hubApiClientProvider),
                                               ref.watch(appSlugProvider));
}};

// The lambda is not itself a coroutine: it watches at once and returns either a finished empty
// task, with no request made and the client left unwatched, or the running report.
const FutureProvider<std::optional<DeviceSeen>> deviceSeenProvider{
    [](Ref& ref) -> QCoro::Task<std::optional<DeviceSeen>> {
        const auto platform = deviceReportPlatform(ref.watch(currentAppPlatformProvider));
        if (!platform)
            return readyTask(std::optional<DeviceSeen>());
        return reportThisDevice(ref.watch(handoffRepositoryProvider), *platform);
    }};

} // namespace orvane
