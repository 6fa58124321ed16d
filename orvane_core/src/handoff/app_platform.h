#pragma once

namespace orvane {

// The platform a build runs on, fixed when it is built.
enum class AppPlatform { android, windows, web, ios, other };

} // namespace orvane
