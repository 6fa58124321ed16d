#pragma once

// The catalog's stock texts, shared with other areas. A server date is shown with
// formatJalaliDate (formatting/jalali_format.h).

#include "catalog/models/stock_movement.h"
#include "formatting/jalali_format.h"

#include <QString>

namespace orvane {

// The quantity as formatQuantity writes it (at most four decimals), a blank, the unit:
// (کیلو, 2.5) -> "2.5 کیلو".
QString stockText(const QString& unit, double quantity);

// The label of a movement's type on the stock movements list.
QString stockMovementTypeLabel(StockMovementType type);

} // namespace orvane
