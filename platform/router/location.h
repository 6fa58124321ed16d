#pragma once

// Location texts and the form encoding of router queries. Location texts are kept exactly as
// given; these helpers only read them. QUrlQuery reads "+" as "+" and QUrl writes a space as
// "%20", so router queries use their own coding.

#include <QHash>
#include <QString>

#include <optional>

namespace orvane {

// UTF-8, every byte except A-Z a-z 0-9 - . _ ~ as %XX (upper-case hex), a space as "+".
QString formEncode(const QString& text);
// The reverse of formEncode: "+" is a space, %XX a byte, the bytes read as UTF-8. A "%" that is
// not followed by two hex digits stays as it is.
QString formDecode(const QString& text);
// As formDecode, but "+" stays "+" (path segments).
QString percentDecode(const QString& text);

// The path of a location: the text before "?" or "#"; an empty path counts as "/".
QString locationPath(const QString& location);
// The query parameters of a location, decoded; a repeated name keeps its last value and a name
// without "=" has the empty value.
QHash<QString, QString> locationQuery(const QString& location);
// One decoded query parameter, or nothing when the location does not carry it.
std::optional<QString> queryParameter(const QString& location, const QString& name);

} // namespace orvane
