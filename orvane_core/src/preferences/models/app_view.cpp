/*
 * Gives an app view its Persian label and description; both functions test for accounting and let
 * every other value take the business wording, the same leaning the wire table has.
 */
#include "preferences/models/app_view.h"

namespace orvane {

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
