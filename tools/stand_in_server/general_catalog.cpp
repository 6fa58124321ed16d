#include "tools/stand_in_server/api.h"

namespace orvane::standin {

void addGeneralCatalogRoutes(Routes&) {}
void seedDemoCatalog(Store&, Business&) {}

} // namespace orvane::standin
