#include "tools/stand_in_server/api.h"

namespace orvane::standin {

void addGeneralPartyRoutes(Routes&) {}

} // namespace orvane::standin
