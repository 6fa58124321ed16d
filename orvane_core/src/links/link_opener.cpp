#include "links/link_opener.h"

#include "platform/network/ip_address.h"

#include <QDesktopServices>
#include <QUrl>

namespace orvane {

bool linkHasScheme(const QString& link, const QStringList& schemes)
{
    const QUrl url(link, QUrl::StrictMode);
    if (link.isEmpty() || !url.isValid() || url.scheme().isEmpty())
        return false;
    if (schemes.contains(url.scheme(), Qt::CaseInsensitive))
        return true;
    // As for the API base URLs: plain http only to this machine, where the stand-in serves.
    return url.scheme().compare(u"http", Qt::CaseInsensitive) == 0 &&
           schemes.contains(QStringLiteral("https"), Qt::CaseInsensitive) &&
           net::isLoopbackHost(url.host());
}

bool openLinkExternally(const QString& link, bool /*sameTab*/, const QStringList& schemes)
{
    try {
        if (!linkHasScheme(link, schemes))
            return false;
        return QDesktopServices::openUrl(QUrl(link, QUrl::StrictMode));
    } catch (...) {
        // A URL handler installed by someone else may throw; callers rely on an answer.
        return false;
    }
}

bool openLinkExternally(const QString& link, bool sameTab)
{
    return openLinkExternally(link, sameTab, kHttpsSchemes);
}

LinkOpener LinkOpener::desktop()
{
    return LinkOpener([](const QString& link, bool sameTab) {
        // The caller's schemes were checked already; the desktop may take any of them.
        const QUrl url(link, QUrl::StrictMode);
        return openLinkExternally(link, sameTab, {url.scheme()});
    });
}

bool LinkOpener::operator()(const QString& link, bool sameTab, const QStringList& schemes) const
{
    if (!m_launch || !linkHasScheme(link, schemes))
        return false;
    try {
        return m_launch(link, sameTab);
    } catch (...) {
        return false;
    }
}

} // namespace orvane
