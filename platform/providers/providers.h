#pragma once

// The provider container: dependency injection and reactive state for the whole program.
#include "platform/providers/async_value.h"
#include "platform/providers/provider_container.h"
#include "platform/providers/provider_entries.h"
#include "platform/providers/provider_exception.h"
