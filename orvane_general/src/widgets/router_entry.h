#pragma once

// The entry through which pages and shared widgets reach the one router of the application;
// the composition root (router/router_provider.cpp) makes it with the route table.

#include "platform/providers/provider_entries.h"

#include <memory>

namespace orvane {

class Router;

// Created on first read and never rebuilt: it watches nothing, it only listens.
extern const Provider<std::shared_ptr<Router>> routerProvider;

} // namespace orvane
