#pragma once

// Waiting for a snack bar's words. Snack bars queue and each stays up for its time, so the one a
// test waits for may stand behind another; that one is closed, as a user would close it, rather
// than waited out.

#include "platform/testing/sync_await.h"
#include "platform/ui/snack_bar_host.h"

#include <QLabel>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <vector>

namespace orvane::testing {

// The texts of the snack bar `host` shows now, joined by `separator`; empty when none is up.
inline QString snackTextOf(const SnackBarHost* host, QStringView separator = u" ")
{
    QWidget* bar = host ? host->current() : nullptr;
    if (!bar)
        return {};
    QStringList texts;
    for (QLabel* label : bar->findChildren<QLabel*>())
        texts << label->text();
    return texts.join(separator);
}

// The shown ones of `widgets` that the snack bar `host` shows now lies over.
inline std::vector<QWidget*> underTheSnackBar(const SnackBarHost* host,
                                              const std::vector<QWidget*>& widgets)
{
    std::vector<QWidget*> covered;
    QWidget* bar = host ? host->current() : nullptr;
    if (!bar || !bar->isVisible())
        return covered;
    const QRect over(bar->mapToGlobal(QPoint(0, 0)), bar->size());
    for (QWidget* widget : widgets)
        if (widget && widget->isVisible() &&
            over.intersects(QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size())))
            covered.push_back(widget);
    return covered;
}

// Lets the event loop run until `shown` holds (it reads what is up now). While it does not, a
// snack bar up with others waiting behind it is closed: the awaited one cannot be up yet, and
// the next one comes at once instead of after the time of each before it.
inline bool awaitSnackBar(SnackBarHost* host, const std::function<bool()>& shown,
                          int limitMs = static_cast<int>(kPatience.count()))
{
    return driveUntil(
        [&] {
            if (shown())
                return true;
            if (host && host->current() && host->queued() > 0)
                host->hideCurrent();
            return false;
        },
        limitMs);
}

} // namespace orvane::testing
