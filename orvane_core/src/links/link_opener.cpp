#include "links/link_opener.h"

#include <QDesktopServices>
#include <QUrl>

namespace orvane {

bool openLinkExternally(const QString& link, bool /*sameTab*/)
{
    try {
        const QUrl url(link, QUrl::StrictMode);
        if (!url.isValid() || url.isEmpty())
            return false;
        return QDesktopServices::openUrl(url);
    } catch (...) {
        // A URL handler installed by someone else may throw; callers rely on an answer.
        return false;
    }
}

} // namespace orvane
