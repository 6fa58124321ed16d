// The invoice status badge on its own: each status's text and colour in both themes.

#include "widgets/invoice_status_badge.h"
#include "widgets/theme_application.h"

#include <gtest/gtest.h>

#include <QApplication>

namespace orvane {
namespace {

// The theme goes on the application before the badge is built, so the badge is drawn under the
// scheme its row names.
TEST(InvoiceStatusBadgeTest, DrawsEachStatusInItsColourInBothThemes)
{
    const OrvaneColorScheme& light = orvaneLightColorScheme();
    const OrvaneColorScheme& dark = orvaneDarkColorScheme();
    // Two statuses run in both themes against fixed colours; the others run in one theme each,
    // against a role of that theme's scheme.
    const struct
    {
        InvoiceStatus status;
        bool dark;
        const char* label;
        QColor color;
    } cases[] = {
        {InvoiceStatus::partiallyPaid, false, "تسویه‌شده جزئی",
         QColor::fromRgba(0xFFB45309)},
        {InvoiceStatus::partiallyPaid, true, "تسویه‌شده جزئی",
         QColor::fromRgba(0xFFFBBF24)},
        {InvoiceStatus::paid, false, "تسویه‌شده", QColor::fromRgba(0xFF065F46)},
        {InvoiceStatus::paid, true, "تسویه‌شده", QColor::fromRgba(0xFF34D399)},
        {InvoiceStatus::issued, false, "صادرشده", light.primary},
        {InvoiceStatus::cancelled, true, "باطل‌شده", dark.error},
        {InvoiceStatus::draft, false, "پیش‌نویس", light.onSurfaceVariant},
        {InvoiceStatus::unknown, true, "نامشخص", dark.onSurfaceVariant},
    };
    for (const auto& c : cases) {
        applyOrvaneTheme(*qApp, buildOrvaneTheme(c.dark ? dark : light));
        InvoiceStatusBadge badge(c.status);
        EXPECT_EQ(badge.text(), QString::fromUtf8(c.label));
        EXPECT_EQ(badge.color(), c.color) << c.label << (c.dark ? " dark" : " light");
        // name() gives "#b45309" for 0xFFB45309 and mid(1) drops the "#", so the digits are found
        // whatever their letter case in the style sheet.
        EXPECT_TRUE(badge.styleSheet().contains(c.color.name().mid(1), Qt::CaseInsensitive))
            << c.label;
    }
    // The application outlives this test and the last row leaves it dark, so sheet and palette are
    // cleared before the default theme returns.
    qApp->setStyleSheet(QString());
    QApplication::setPalette(QPalette());
    applyOrvaneTheme(*qApp, buildOrvaneTheme());
}

} // namespace
} // namespace orvane
