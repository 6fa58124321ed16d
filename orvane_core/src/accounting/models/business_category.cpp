#include "accounting/models/business_category.h"

#include <array>

namespace orvane {

namespace {

struct CategoryInfo
{
    BusinessCategory category;
    const char16_t* wire;
    const char16_t* label;
};

constexpr std::array kCategories{
    CategoryInfo{BusinessCategory::computerStore, u"computer_store", u"لوازم کامپیوتر و دیجیتال"},
    CategoryInfo{BusinessCategory::gameStore, u"game_store", u"فروشگاه بازی"},
    CategoryInfo{BusinessCategory::supermarket, u"supermarket", u"سوپرمارکت و خواربار"},
    CategoryInfo{BusinessCategory::unknown, u"unknown", u"نامشخص"},
};

const CategoryInfo& infoOf(BusinessCategory category)
{
    for (const auto& info : kCategories) {
        if (info.category == category)
            return info;
    }
    return kCategories.back();
}

} // namespace

BusinessCategory businessCategoryFromWire(const QString& wire)
{
    for (const auto& info : kCategories) {
        if (wire == QStringView(info.wire))
            return info.category;
    }
    return BusinessCategory::unknown;
}

QString toWire(BusinessCategory category)
{
    return QString::fromUtf16(infoOf(category).wire);
}

QString businessCategoryLabel(std::optional<BusinessCategory> category)
{
    if (!category)
        return QStringLiteral("سایر");
    return QString::fromUtf16(infoOf(*category).label);
}

} // namespace orvane
