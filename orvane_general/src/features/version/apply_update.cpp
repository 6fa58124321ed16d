#include "features/version/apply_update.h"

#include "links/links_providers.h"
#include "platform/async/guarded.h"
#include "platform/ui/snack_bar_host.h"
#include "version/update_link.h"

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
    std::optional<QString> link;
    try {
        // The asking screen may go meanwhile: then nothing is opened.
        link = co_await guarded(context, updateDownloadLink(container));
    } catch (...) {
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
