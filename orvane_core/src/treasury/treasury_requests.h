#pragma once

// What the treasury and cheque clients share: answers' `data`, paths with one encoded id, and
// the date texts the general API takes.

#include "platform/http/http_types.h"
#include "platform/http/json.h"

#include <QDateTime>
#include <QString>

namespace orvane::treasury_requests {

// `prefix` + "/" + the id as one percent-encoded segment, then `rest` (with its own "/").
QString idPath(const QString& prefix, const QString& id, const QString& rest = {});
QString idPath(const QString& prefix, qint64 id, const QString& rest = {});

// The answer's `data`; an answer that is no object or has no `data` throws MalformedAnswer.
const Json& answerData(const HttpResponse& response, const char* record);
// `meta`.`current_page` below `meta`.`last_page`, both required integers.
bool answerHasMore(const HttpResponse& response, const char* record);

// Local time as "yyyy-MM-ddTHH:mm:ss.zzz", without a zone designator.
QString localDateTimeText(const QDateTime& moment);

} // namespace orvane::treasury_requests
