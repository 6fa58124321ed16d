#pragma once

#include <QHash>
#include <QString>

#include <optional>

namespace orvane {

// Which account, read with which statement window (none: the server's default).
struct PortalAccountKey
{
    std::optional<int> days;
    QString id;

    friend bool operator==(const PortalAccountKey&, const PortalAccountKey&) = default;
};

inline size_t qHash(const PortalAccountKey& key, size_t seed = 0)
{
    return qHashMulti(seed, key.days.has_value(), key.days.value_or(0), key.id);
}

} // namespace orvane
