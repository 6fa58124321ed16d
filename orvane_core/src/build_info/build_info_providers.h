#pragma once

// Which build this is: the installed package information, the source revision id and the label
// that support reads off the screen.

#include "platform/providers/provider_entries.h"

#include <QString>

#include <optional>

namespace orvane {

struct PackageInfo;

// The installed package information, or nothing when it cannot be read.
extern const FutureProvider<std::optional<PackageInfo>> packageInfoProvider;

extern const Provider<QString> gitCommitProvider;

// The revision id alone while the package information loads or after it failed, then the full
// label.
extern const Provider<QString> buildLabelProvider;

} // namespace orvane
