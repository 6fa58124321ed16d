#include "preferences/models/app_view.h"

#include "api/wire_enum.h"

namespace orvane {

constexpr auto kAppViewWire =
    wireTable<AppView>({{AppView::business, "business"}, {AppView::accounting, "accounting"}});

// Only "accounting" is the accounting view; anything else, or nothing, is the business view.
AppView appViewFromValue(const std::optional<QString>& text)
{
    return text ? kAppViewWire.read(*text, AppView::business) : AppView::business;
}

QString toWire(AppView view)
{
    return kAppViewWire.write(view);
}

QString appViewLabel(AppView view)
{
    return view == AppView::accounting ? QStringLiteral("نمای حسابداری")
                                       : QStringLiteral("نمای کسب‌وکار");
}

QString appViewDescription(AppView view)
{
    if (view == AppView::accounting)
        return QStringLiteral(
            "برای حسابدار: درخت حساب‌ها، سند دستی، گردش حساب و گزارش‌های "
            "مالی.");
    return QStringLiteral(
        "برای اداره‌ی روزمره: فروش، کالا، صندوق و بانک. "
        "حسابداری در پس‌زمینه انجام می‌شود.");
}

} // namespace orvane
