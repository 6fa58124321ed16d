#pragma once

#include "api/json_read.h"

#include <QDateTime>
#include <QString>

namespace orvane {

// A stored session does not have the shape it was written in: a malformed value that was
// read from this machine's keyring rather than from a server.
class StoredSessionError : public MalformedAnswer
{
public:
    explicit StoredSessionError(const std::string& what) : MalformedAnswer(what) {}
};

// The OAuth token pair of a signed-in user and the local time at which the access token expires.
struct AuthSession
{
    QString accessToken;
    QString refreshToken;
    QDateTime expiresAt;

    // {"accessToken", "refreshToken", "expiresAt"} in this order; the expiry as local ISO-8601
    // text without a zone, with milliseconds.
    Json toJson() const;
    // Throws StoredSessionError unless all three keys are texts and the expiry parses.
    static AuthSession fromJson(const Json& json);

    friend bool operator==(const AuthSession&, const AuthSession&) = default;
};

} // namespace orvane
