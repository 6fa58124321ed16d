#pragma once

#include "api/wire_enum.h"

#include <QString>

#include <optional>

namespace orvane {

// The kinds of business the server can build a standard chart of accounts for.
enum class BusinessCategory { computerStore, gameStore, supermarket, unknown };

// The wire table, read by toWire, fromWire, findWire, debugName and the stream operator; an
// exact, case-sensitive match, anything else reads as `unknown`.
template<> struct WireNames<BusinessCategory>
{
    static constexpr auto wire =
        wireEnum<BusinessCategory>("BusinessCategory", BusinessCategory::unknown,
                                   {{BusinessCategory::computerStore, "computer_store"},
                                    {BusinessCategory::gameStore, "game_store"},
                                    {BusinessCategory::supermarket, "supermarket"},
                                    {BusinessCategory::unknown, "unknown"}});
};

// The Persian label; "سایر" for none (another kind of business, for which nothing is sent).
QString businessCategoryLabel(std::optional<BusinessCategory> category);

} // namespace orvane
