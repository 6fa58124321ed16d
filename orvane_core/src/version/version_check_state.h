#pragma once

#include <QString>

#include <variant>

namespace orvane {

// Run as is; also the state before the first check.
struct VersionCheckOk
{
    friend bool operator==(const VersionCheckOk&, const VersionCheckOk&) = default;
};

// A newer release may be installed; `dismissed` when the user put this very release off lately.
struct VersionCheckUpdateAvailable
{
    QString changelog;
    QString version;
    int buildNumber = 0;
    bool dismissed = false;
    // Only the web build sets it; always false here.
    bool webAttemptRecent = false;

    VersionCheckUpdateAvailable asDismissed() const
    {
        auto copy = *this;
        copy.dismissed = true;
        return copy;
    }

    friend bool operator==(const VersionCheckUpdateAvailable&,
                           const VersionCheckUpdateAvailable&) = default;
};

// The installed build is below the hub's minimum and must be updated before anything else.
struct VersionCheckUpdateRequired
{
    QString changelog;
    bool webAttemptRecent = false;

    friend bool operator==(const VersionCheckUpdateRequired&,
                           const VersionCheckUpdateRequired&) = default;
};

using VersionCheckState =
    std::variant<VersionCheckOk, VersionCheckUpdateAvailable, VersionCheckUpdateRequired>;

inline bool isUpdateRequired(const VersionCheckState& state)
{
    return std::holds_alternative<VersionCheckUpdateRequired>(state);
}

} // namespace orvane
