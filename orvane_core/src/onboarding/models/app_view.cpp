/*
 * Maps the two app views to and from their wire text and supplies their Persian labels and
 * descriptions.
 */
#include "onboarding/models/app_view.h"

namespace orvane {

// Falls back to business for none and for unknown text; the match is case-sensitive, so
// "Accounting" gives business too. Both texts from toWire() read back to the view they came from.
AppView appViewFromValue(const std::optional<QString>& text)
{
    return text == QStringLiteral("accounting") ? AppView::accounting : AppView::business;
}

QString toWire(AppView view)
{
    return view == AppView::accounting ? QStringLiteral("accounting") : QStringLiteral("business");
}

QString appViewLabel(AppView view)
{
    return view == AppView::accounting ? QStringLiteral("نمای حسابداری")
                                       : QStringLiteral("نمای کسب‌وکار");
}

QString appViewDescription(AppView view)
{
    if (view == AppView::accounting)
        return QStringLiteral("برای حسابدار: درخت حساب‌ها، سند دستی، گردش حساب و گزارش‌های "
                              "مالی.");
    return QStringLiteral(
        "برای اداره‌ی روزمره: فروش، کالا، صندوق و بانک. "
        "حسابداری در پس‌زمینه انجام می‌شود.");
}

} // namespace orvane
