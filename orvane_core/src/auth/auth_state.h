#pragma once

#include "tenant/models/tenant.h"

#include <QString>

#include <optional>
#include <variant>
#include <vector>

namespace orvane {

// Signed out; the initial state.
struct AuthUnauthenticated
{
    friend bool operator==(const AuthUnauthenticated&, const AuthUnauthenticated&) = default;
};

// The stored session is being restored at start.
struct AuthRestoring
{
    friend bool operator==(const AuthRestoring&, const AuthRestoring&) = default;
};

// A sign-in request is running.
struct AuthAuthenticating
{
    friend bool operator==(const AuthAuthenticating&, const AuthAuthenticating&) = default;
};

// Signed in, with the user's businesses in the server's order and the active one, if any.
struct AuthAuthenticated
{
    std::vector<Tenant> tenants;
    std::optional<qint64> activeTenantId;

    friend bool operator==(const AuthAuthenticated&, const AuthAuthenticated&) = default;
};

// The last restore or sign-in failed.
struct AuthError
{
    QString message;

    friend bool operator==(const AuthError&, const AuthError&) = default;
};

using AuthState = std::variant<AuthUnauthenticated, AuthRestoring, AuthAuthenticating,
                               AuthAuthenticated, AuthError>;

// The active business id when signed in with one; nothing in every other state.
inline std::optional<qint64> activeTenantIdOf(const AuthState& state)
{
    if (const auto* signedIn = std::get_if<AuthAuthenticated>(&state))
        return signedIn->activeTenantId;
    return std::nullopt;
}

// The active business's name when signed in with one that is among the user's; nothing
// otherwise. A copy: the state is mostly a temporary read from the container.
inline std::optional<QString> activeTenantName(const AuthState& state)
{
    const auto* signedIn = std::get_if<AuthAuthenticated>(&state);
    if (!signedIn || !signedIn->activeTenantId)
        return std::nullopt;
    for (const Tenant& tenant : signedIn->tenants)
        if (tenant.id == *signedIn->activeTenantId)
            return tenant.name;
    return std::nullopt;
}

} // namespace orvane
