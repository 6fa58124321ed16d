/*
 * Looks for a link in two steps, each with its own try block, so a failure in the first still lets
 * the second run.
 */
#include "version/update_link.h"

#include "handoff/handoff_providers.h"
#include "version/app_downloads.h"
#include "version/version_check_repository.h"
#include "version/version_providers.h"

namespace orvane {

QCoro::Task<std::optional<QString>> updateDownloadLink(ProviderContainer& container)
{
    const AppPlatform platform = container.read(currentAppPlatformProvider);
    std::optional<QString> link;
    try {
        const AppDownloads downloads = co_await container.settled(appDownloadsProvider);
        link = downloads.downloadUrlFor(platform);
    } catch (...) {
    }
    // Also reached when the hub's list loaded but holds no link for this platform, not just when
    // loading failed.
    if (!link) {
        try {
            link = container.read(versionCheckRepositoryProvider)
                       ->fallbackDownloads()
                       .downloadUrlFor(platform);
        } catch (...) {
        }
    }
    co_return link;
}

} // namespace orvane
