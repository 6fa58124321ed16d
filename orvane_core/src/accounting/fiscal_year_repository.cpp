#include "accounting/fiscal_year_repository.h"

namespace orvane {

QString formatApiDate(QDate date)
{
    if (!date.isValid())
        return {};
    const QLatin1Char zero('0');
    return QStringLiteral("%1-%2-%3")
        .arg(date.year(), 4, 10, zero)
        .arg(date.month(), 2, 10, zero)
        .arg(date.day(), 2, 10, zero);
}

QString formatApiDate(const QDateTime& moment)
{
    return formatApiDate(moment.date());
}

} // namespace orvane
