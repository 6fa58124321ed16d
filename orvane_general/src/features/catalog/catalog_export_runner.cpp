/*
 * Runs one export as a coroutine: the progress snack bar, then the fetch, then the saver with the
 * fetched file, both awaited through `guarded` on the host. The closing text starts as the success
 * message and is replaced on failure, so hiding the progress bar and showing the outcome happen in
 * one place.
 */
#include "features/catalog/catalog_export_runner.h"

#include "catalog/catalog_exception.h"
#include "platform/async/guarded.h"
#include "platform/ui/snack_bar_host.h"

#include <QPointer>

namespace orvane {

QCoro::Task<> runCatalogExport(QWidget* context, CatalogExportFetch fetch, QString successMessage,
                               CatalogExportSaver saver)
{
    // The window's host outlives the page: the outcome still shows after the page has gone.
    const QPointer<SnackBarHost> host = SnackBarHost::of(context);
    if (!host)
        co_return;
    host->show(SnackBar{QStringLiteral("در حال آماده‌سازی فایل اکسل…")});
    QString closing = std::move(successMessage);
    try {
        CatalogExportFile file = co_await guarded(host.data(), fetch());
        const bool saved = co_await guarded(host.data(), saver(std::move(file)));
        // An empty text stands for a cancelled save; the check at the end then shows nothing.
        if (!saved)
            closing.clear();
    } catch (const CatalogException& failed) {
        closing = failed.message();
    } catch (...) {
        closing = QStringLiteral("ذخیره فایل انجام نشد. لطفاً دوباره تلاش کنید.");
    }
    host->hideCurrent();
    if (!closing.isEmpty())
        host->show(SnackBar{closing});
}

} // namespace orvane
