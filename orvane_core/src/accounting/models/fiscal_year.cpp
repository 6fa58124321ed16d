/*
 * Reads one fiscal year strictly from JSON, throwing before a partly filled value can reach the
 * caller.
 */
#include "accounting/models/fiscal_year.h"

#include "api/json_read.h"
#include "api/wire_enum.h"

namespace orvane {

FiscalYear FiscalYear::fromJson(const Json& json)
{
    using namespace json_read;
    constexpr const char* record = "fiscal year";
    requireObject(json, record);
    FiscalYear year;
    year.id = requiredInteger(json, record, "id");
    year.label = requiredText(json, record, "label");
    year.startDate = requiredDateTime(json, record, "start_date");
    year.endDate = requiredDateTime(json, record, "end_date");
    // The key must hold a text, but an unfamiliar text such as "locked" becomes unknown instead of
    // throwing.
    year.status = fromWire<FiscalYearStatus>(requiredText(json, record, "status"));
    year.closedAt = optionalDateTime(json, record, "closed_at");
    return year;
}

} // namespace orvane
