#pragma once

// The automation keys numbered by a record ("product-row-12"): a screen names each kind once, as
// `static constexpr RecordKey rowKey{u"product-row"};`, and calls it with the record's id.

#include <QString>
#include <QStringView>

namespace orvane {

struct RecordKey
{
    QStringView prefix;

    QString operator()(qint64 id) const { return prefix.toString() + u'-' + QString::number(id); }
};

} // namespace orvane
