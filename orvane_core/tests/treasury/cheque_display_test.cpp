#include "treasury/cheque_display.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

TEST(ChequeDisplayTest, StatusLabelsAndColours)
{
    const OrvaneColorScheme& light = orvaneLightColorScheme();
    const OrvaneColorScheme& dark = orvaneDarkColorScheme();
    const struct
    {
        ChequeStatus status;
        ChequeDirection direction;
        const char* label;
        QColor lightColour, darkColour;
    } cases[] = {
        {ChequeStatus::inHand, ChequeDirection::receivable, "در دست", light.primary, dark.primary},
        {ChequeStatus::inHand, ChequeDirection::payable, "صادرشده", light.primary, dark.primary},
        {ChequeStatus::deposited, ChequeDirection::payable, "در جریان وصول",
         QColor::fromRgba(0xFFB45309), QColor::fromRgba(0xFFFBBF24)},
        {ChequeStatus::cleared, ChequeDirection::receivable, "وصول‌شده",
         QColor::fromRgba(0xFF065F46), QColor::fromRgba(0xFF34D399)},
        {ChequeStatus::bounced, ChequeDirection::receivable, "برگشتی", light.error, dark.error},
        {ChequeStatus::transferred, ChequeDirection::receivable, "خرج‌شده",
         light.onSurfaceVariant, dark.onSurfaceVariant},
        {ChequeStatus::cancelled, ChequeDirection::payable, "باطل‌شده",
         light.onSurfaceVariant, dark.onSurfaceVariant},
        {ChequeStatus::unknown, ChequeDirection::unknown, "نامشخص", light.onSurfaceVariant,
         dark.onSurfaceVariant},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(chequeStatusLabel(c.status, c.direction), QString::fromUtf8(c.label)) << c.label;
        EXPECT_EQ(chequeStatusColor(light, c.status), c.lightColour) << c.label;
        EXPECT_EQ(chequeStatusColor(dark, c.status), c.darkColour) << c.label;
    }
    EXPECT_EQ(chequeDirectionLabel(ChequeDirection::receivable), QStringLiteral("دریافتنی"));
    EXPECT_EQ(chequeDirectionLabel(ChequeDirection::payable), QStringLiteral("پرداختنی"));
    EXPECT_EQ(chequeDirectionLabel(ChequeDirection::unknown), QStringLiteral("نامشخص"));

    // A scheme without its own on-surface-variant falls back to on-surface.
    OrvaneColorScheme bare = light;
    bare.onSurfaceVariant = QColor();
    EXPECT_EQ(chequeStatusColor(bare, ChequeStatus::cancelled), light.onSurface);
}

TEST(ChequeDisplayTest, DaysUntilDueCountCalendarDays)
{
    const QDateTime lateTonight(QDate(2025, 3, 20), QTime(23, 59));
    const QDateTime earlyToday(QDate(2025, 3, 20), QTime(0, 1));
    const struct
    {
        QDateTime due, now;
        int days;
        const char* label;
    } cases[] = {
        {QDateTime(QDate(2025, 3, 20), QTime(0, 0)), lateTonight, 0, "امروز"},
        {QDateTime(QDate(2025, 3, 20), QTime(23, 0)), earlyToday, 0, "امروز"},
        {QDateTime(QDate(2025, 3, 19), QTime(23, 59)), earlyToday, -1, "دیروز"},
        {QDateTime(QDate(2025, 3, 21), QTime(0, 0)), lateTonight, 1, "فردا"},
        {QDateTime(QDate(2025, 4, 1), QTime(0, 0)), lateTonight, 12, "12 روز دیگر"},
        {QDateTime(QDate(2025, 3, 15), QTime(12, 0)), lateTonight, -5, "5 روز گذشته"},
        {QDateTime(QDate(2026, 3, 20), QTime(0, 0)), earlyToday, 365, "365 روز دیگر"},
    };
    for (const auto& c : cases) {
        const int days = chequeDaysUntilDue(c.due, c.now);
        EXPECT_EQ(days, c.days) << c.label;
        EXPECT_EQ(chequeRelativeDueLabel(days), QString::fromUtf8(c.label));
    }
}

TEST(ChequeDisplayTest, DueColourFollowsUrgency)
{
    const OrvaneColorScheme& light = orvaneLightColorScheme();
    EXPECT_EQ(chequeDueColor(light, -1), light.error);
    EXPECT_EQ(chequeDueColor(light, 0), QColor::fromRgba(0xFFB45309));
    EXPECT_EQ(chequeDueColor(light, 1), QColor::fromRgba(0xFFB45309));
    EXPECT_EQ(chequeDueColor(light, 2), light.onSurfaceVariant);
    EXPECT_EQ(chequeDueColor(orvaneDarkColorScheme(), 1), QColor::fromRgba(0xFFFBBF24));
}

TEST(ChequeDisplayTest, DatesAreJalaliOfTheLocalDay)
{
    EXPECT_EQ(formatChequeDate(QDateTime(QDate(2024, 3, 20), QTime(8, 0))),
              QStringLiteral("1403/01/01"));
    EXPECT_EQ(formatChequeDate(QDateTime(QDate(2025, 3, 20), QTime(23, 59))),
              QStringLiteral("1403/12/30"));
    EXPECT_EQ(formatChequeDate(QDateTime(QDate(2025, 3, 21), QTime(0, 0))),
              QStringLiteral("1404/01/01"));
}

} // namespace
} // namespace orvane
