#pragma once

#include <QString>

#include <optional>

namespace orvane {

// The kinds of business the server can build a standard chart of accounts for.
enum class BusinessCategory { computerStore, gameStore, supermarket, unknown };

// Exact, case-sensitive match of the wire value; anything else gives `unknown`.
BusinessCategory businessCategoryFromWire(const QString& wire);
QString toWire(BusinessCategory category);
// The Persian label; "سایر" for none (another kind of business, for which nothing is sent).
QString businessCategoryLabel(std::optional<BusinessCategory> category);

} // namespace orvane
