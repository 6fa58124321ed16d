#pragma once

#include <QString>

#include <optional>

namespace orvane {

// An id that came from the server or a route, as exactly one path segment: every character but
// the unreserved ones is percent-encoded, so "/", "?", "#" and "%" can neither start a new
// segment nor end the path. "", "." and ".." have no such form (a URL reads them as steps of the
// path, encoded or not): nothing, and the caller sends nothing.
std::optional<QString> pathSegment(const QString& id);

} // namespace orvane
