#pragma once

#include "platform/http/json_fwd.h"

#include <nlohmann/json.hpp>
