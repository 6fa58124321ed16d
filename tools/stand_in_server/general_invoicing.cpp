#include "tools/stand_in_server/api.h"

namespace orvane::standin {

void addGeneralInvoicingRoutes(Routes&) {}
void seedDemoInvoicing(Store&, Business&) {}

} // namespace orvane::standin
