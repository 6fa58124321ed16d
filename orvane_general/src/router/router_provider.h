#pragma once

// The one router of the application.

#include "platform/providers/provider_entries.h"

#include <memory>

namespace orvane {

class Router;

// Made with the application's table and redirect chain; starts at "/login" right after it is
// made, and runs the chain again whenever the session, the version check or the preferences
// change.
std::shared_ptr<Router> makeAppRouter(Ref& ref);

// Created on first read and never rebuilt: it watches nothing, it only listens.
extern const Provider<std::shared_ptr<Router>> routerProvider;

} // namespace orvane
