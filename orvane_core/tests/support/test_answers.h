#pragma once

// What several fixtures and tests answer or expect of a server; one definition each, since test
// files share unity batches.

#include "platform/http/json.h"
#include "platform/testing/test_http_server.h"

#include <QString>

namespace orvane::testing {

// Nothing listens there: requests fail without any answer.
inline const QString kDeadBaseUrl = QStringLiteral("http://127.0.0.1:1");

// What a request that failed without a usable answer shows.
inline const QString kGenericError = QStringLiteral(
    "خطای غیرمنتظره‌ای رخ داد. لطفاً دوباره تلاش کنید.");

inline TestResponse json(int code, const Json& body)
{
    return TestResponse(code, body.dump());
}

} // namespace orvane::testing
