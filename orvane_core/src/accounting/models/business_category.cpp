/*
 * Gives the Persian label of a business category, with separate texts for no category and for an
 * unknown one.
 */
#include "accounting/models/business_category.h"

namespace orvane {

QString businessCategoryLabel(std::optional<BusinessCategory> category)
{
    // Tested before the dereference below. None is a choice of its own, while `unknown` comes from
    // a text the wire table does not list.
    if (!category)
        return QStringLiteral("سایر");
    switch (*category) {
    case BusinessCategory::computerStore:
        return QStringLiteral("لوازم کامپیوتر و دیجیتال");
    case BusinessCategory::gameStore:
        return QStringLiteral("فروشگاه بازی");
    case BusinessCategory::supermarket:
        return QStringLiteral("سوپرمارکت و خواربار");
    case BusinessCategory::unknown:
        break;
    }
    return QStringLiteral("نامشخص");
}

} // namespace orvane
