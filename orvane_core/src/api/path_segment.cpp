/*
 * Encodes an id as one URL path segment.
 */
#include "api/path_segment.h"

#include <QUrl>

namespace orvane {

std::optional<QString> pathSegment(const QString& id)
{
    if (id.isEmpty() || id == u"." || id == u"..")
        return std::nullopt;
    // The encoding is pure ASCII, so fromLatin1 loses nothing.
    return QString::fromLatin1(QUrl::toPercentEncoding(id));
}

} // namespace orvane
