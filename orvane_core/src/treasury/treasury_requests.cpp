/*
 * Builds request paths and date texts, and hands the checks on an answer's shape to json_read.
 */
#include "treasury/treasury_requests.h"

#include "api/answer_data.h"
#include "api/json_read.h"

#include <QUrl>

namespace orvane::treasury_requests {

QString idPath(const QString& prefix, const QString& id, const QString& rest)
{
    // Encoding keeps the id one segment: prefix "/p", id "a/b" and rest "/r" give "/p/a%2Fb/r".
    return prefix + u'/' + QString::fromLatin1(QUrl::toPercentEncoding(id)) + rest;
}

QString idPath(const QString& prefix, qint64 id, const QString& rest)
{
    return idPath(prefix, QString::number(id), rest);
}

const Json& answerData(const HttpResponse& response, const char* record)
{
    return json_read::answerData(response.data, record);
}

bool answerHasMore(const HttpResponse& response, const char* record)
{
    return json_read::hasMorePages(response.data, record);
}

QString localDateTimeText(const QDateTime& moment)
{
    // Converted first because the text names no zone, so a UTC moment would otherwise show the
    // wrong local hour.
    return moment.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

} // namespace orvane::treasury_requests
