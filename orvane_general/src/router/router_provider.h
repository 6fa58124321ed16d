#pragma once

// The one router of the application.

#include "widgets/router_entry.h"

namespace orvane {

// Made with the application's table and redirect chain; starts at "/login" right after it is
// made, and runs the chain again whenever the session, the version check or the preferences
// change.
std::shared_ptr<Router> makeAppRouter(Ref& ref);

} // namespace orvane
