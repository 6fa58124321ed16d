// Host names resolved by QHostInfo, handed over as text.

#include "platform/network/module/module_parts.h"

#include <QHostAddress>
#include <QHostInfo>

namespace orvane::net {

// Returns at once; `done` runs later from the event loop, and not at all if `context` is destroyed
// first. A failed lookup hands over an empty list, with the reason dropped.
void lookUpHostWithQt(const QString& host, QObject* context,
                      std::function<void(QStringList addresses)> done)
{
    QHostInfo::lookupHost(host, context, [done = std::move(done)](const QHostInfo& info) {
        QStringList addresses;
        if (info.error() == QHostInfo::NoError)
            for (const QHostAddress& address : info.addresses())
                addresses.push_back(address.toString());
        done(std::move(addresses));
    });
}

} // namespace orvane::net
