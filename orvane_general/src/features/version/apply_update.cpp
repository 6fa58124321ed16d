#include "features/version/apply_update.h"

#include "platform/async/guarded.h"
#include "platform/ui/snack_bar_host.h"
#include "providers/handoff_providers.h"
#include "providers/links_providers.h"
#include "providers/version_providers.h"
#include "version/app_downloads.h"
#include "version/version_check_repository.h"

#include <QPointer>
#include <QWidget>

#include <memory>

namespace orvane {
QString downloadLinkFailedText()
{
    return QStringLiteral("باز کردن لینک دانلود ممکن نشد. اتصال اینترنت را بررسی کنید و دوباره "
                          "تلاش کنید.");
}

QCoro::Task<> openLinkWithFeedback(QWidget* context, ProviderContainer& container,
                                   std::optional<QString> address)
{
    // Taken first: the asking screen may be gone once the opener answers.
    const QPointer<SnackBarHost> host(context ? SnackBarHost::of(context) : nullptr);
    if (address) {
        bool opened = false;
        try {
            opened = container.read(linkOpenerProvider)(*address, true);
        } catch (...) {
        }
        if (opened)
            co_return;
    }
    if (host)
        host->show(
            SnackBar{.text = downloadLinkFailedText(), .duration = SnackBar::kDefaultDuration});
}

QCoro::Task<> openUpdateLink(QWidget* context, ProviderContainer& container)
{
    const AppPlatform platform = container.read(currentAppPlatformProvider);
    std::optional<QString> link;
    try {
        // The asking screen may go meanwhile: then nothing is opened.
        const AppDownloads downloads =
            co_await guarded(context, container.settled(appDownloadsProvider));
        link = downloads.downloadUrlFor(platform);
    } catch (...) {
    }
    if (!link) {
        try {
            link = container.read(versionCheckRepositoryProvider)
                       ->fallbackDownloads()
                       .downloadUrlFor(platform);
        } catch (...) {
        }
    }
    co_await openLinkWithFeedback(context, container, std::move(link));
}

QCoro::Task<> applyUpdate(QWidget* context, ProviderContainer& container)
{
    // A web build would record the attempt and reload the page; this program is never one, so
    // updating is always opening the link.
    try {
        co_await openUpdateLink(context, container);
    } catch (...) {
    }
}

} // namespace orvane
