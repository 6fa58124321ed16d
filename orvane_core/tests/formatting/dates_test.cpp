/*
 * Pins down how ISO date text is parsed, how Gregorian dates map to the Jalali calendar, and how
 * dates are written for display and for the API. Tests that depend on the local zone run on a
 * fixture that switches the process to Tehran time and restores it afterwards; the calendar tests
 * work on plain QDate values and need no zone. The expected values tell apart three readings of
 * one moment: date-only display takes the written or UTC date, date with time takes the local one,
 * and the API form takes the date the value itself holds.
 */
#include "accounting/fiscal_year_repository.h"
#include "api/iso_date_time.h"
#include "formatting/jalali_format.h"

#include <gtest/gtest.h>

#include <QTimeZone>

#include <cstdlib>
#include <ctime>

namespace orvane {
namespace {

// Local time is Tehran's (UTC+03:30, no daylight saving since 2022) in every test here, so
// local and UTC dates differ near midnight.
class TehranTime : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // An unset variable and an empty one both read back as an empty array, so m_had records
        // which it was; TearDown needs that to unset TZ rather than leave it empty.
        m_saved = qgetenv("TZ");
        m_had = qEnvironmentVariableIsSet("TZ");
        qputenv("TZ", "Asia/Tehran");
        // The C library caches the zone, so a changed TZ is only sure to count after tzset().
        // TearDown repeats the call for the same reason, or later tests could stay on Tehran time.
        tzset();
    }
    void TearDown() override
    {
        if (m_had)
            qputenv("TZ", m_saved);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    QByteArray m_saved;
    bool m_had = false;
};

// Reads the fields in the process's current zone, so it means Tehran time only inside a TehranTime
// test.
QDateTime local(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::LocalTime);
}

QDateTime utc(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::UTC);
}

TEST_F(TehranTime, TheTehranZoneIsInEffect)
{
    // 22:00 UTC plus 3:30 is 01:30 the next day. A failure here means the zone did not take
    // effect, which makes the other TehranTime results meaningless.
    EXPECT_EQ(utc(2024, 3, 20, 22).toLocalTime().time(), QTime(1, 30));
}

TEST_F(TehranTime, ParsesIsoDatesAndDateTimes)
{
    // Text without a zone stays local; text with Z or an offset becomes UTC, so 14:05:09-0130 is
    // 15:35:09 UTC. Fractions are cut to milliseconds (.123456 gives 123). Years run from 1 to
    // 9999. Compact digits are split from the right, month and day taking the last four, which is
    // why 3220240320 is year 322024 and refused.
    const struct
    {
        const char* text;
        std::optional<QDateTime> expected;
    } cases[] = {
        {"2024-03-20", local(2024, 3, 20)},
        {"20240320", local(2024, 3, 20)},
        {"2024-03-20T14:05", local(2024, 3, 20, 14, 5)},
        {"2024-03-20 14:05:09", local(2024, 3, 20, 14, 5, 9)},
        {"2024-03-20T14:05:09.123456Z", utc(2024, 3, 20, 14, 5, 9, 123)},
        {"2024-03-20T14:05:09,5z", utc(2024, 3, 20, 14, 5, 9, 500)},
        {"2024-03-20T14:05:09+03:30", utc(2024, 3, 20, 10, 35, 9)},
        {"2024-03-20T14:05:09-0130", utc(2024, 3, 20, 15, 35, 9)},
        {"2024-03-20T02:00:00+03", utc(2024, 3, 19, 23)},
        {"2024-03-20T1405", local(2024, 3, 20, 14, 5)},
        {"2024-03-20T14:05 Z", utc(2024, 3, 20, 14, 5)},
        {"2024-03-20T14:05:09.5 +03:30", utc(2024, 3, 20, 10, 35, 9, 500)},
        {"020240320", local(2024, 3, 20)}, // the year that lets the rest read: 02024
        {"2024-03-20T14:", std::nullopt},
        {"2024-03-20T14:05 ", std::nullopt},
        {"2024-03-20T14:05:09.", std::nullopt},
        {"2024-03-20T14:05:09+03:", std::nullopt},
        {"2024-03-20T14.5", std::nullopt},
        {"2024-03-20T", std::nullopt},
        {"+2024-03-20", local(2024, 3, 20)},
        {"0001-01-01", local(1, 1, 1)},
        {"9999-12-31T23:59:59.999Z", utc(9999, 12, 31, 23, 59, 59, 999)},
        {"0000-01-01", std::nullopt},
        {"-0001-01-01", std::nullopt},
        {"10000-01-01", std::nullopt},
        {"3220240320", std::nullopt}, // year 322024
        {"+999999-12-31T23:59:59Z", std::nullopt},
        {"2024-02-30", std::nullopt},
        {"2024-03-20T25:00", std::nullopt},
        {"2024-03-20T14:05:09+24:00", std::nullopt},
        {"2024-03-20Z", std::nullopt},
        {" 2024-03-20", std::nullopt},
        {"2024-3-20", std::nullopt},
        {"yesterday", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto parsed = parseIsoDateTime(QString::fromLatin1(c.text));
        // A mismatch ends the test here, so the dereferences below never touch an empty optional.
        ASSERT_EQ(parsed.has_value(), c.expected.has_value()) << c.text;
        if (!parsed)
            continue;
        EXPECT_EQ(*parsed, *c.expected)
            << c.text << " gave " << parsed->toString(Qt::ISODateWithMs).toStdString();
        // QDateTime equality compares instants, so 14:05 Tehran time would equal 10:35 UTC. Only
        // this check notices a result held in the wrong time spec.
        EXPECT_EQ(parsed->timeSpec(), c.expected->timeSpec()) << c.text;
    }
}

TEST(JalaliCalendar, MonthNamesAreTheJalaliOnes)
{
    const char* names[] = {"فروردین", "اردیبهشت", "خرداد", "تیر", "مرداد", "شهریور",
                           "مهر",     "آبان",     "آذر",   "دی",  "بهمن",  "اسفند"};
    for (int month = 1; month <= 12; ++month)
        EXPECT_EQ(jalaliMonthName(month), QString::fromUtf8(names[month - 1])) << month;
    // Month numbers outside 1 to 12 give an empty name, not a wrapped one.
    EXPECT_TRUE(jalaliMonthName(0).isEmpty());
    EXPECT_TRUE(jalaliMonthName(13).isEmpty());
}

TEST(JalaliCalendar, MonthLengthsAndLeapYears)
{
    EXPECT_TRUE(isJalaliLeapYear(1403));
    EXPECT_FALSE(isJalaliLeapYear(1402));
    EXPECT_EQ(jalaliDaysInMonth(1403, 1), 31);
    EXPECT_EQ(jalaliDaysInMonth(1403, 6), 31);
    EXPECT_EQ(jalaliDaysInMonth(1403, 7), 30);
    EXPECT_EQ(jalaliDaysInMonth(1403, 12), 30);
    EXPECT_EQ(jalaliDaysInMonth(1402, 12), 29);
    EXPECT_EQ(jalaliDaysInMonth(1403, 13), 0);
    // The last month has 30 days only in a leap year. The same day in 1402 is invalid and does not
    // roll over to 1403/01/01.
    EXPECT_EQ(fromJalali(1403, 12, 30), QDate(2025, 3, 20));
    EXPECT_FALSE(fromJalali(1402, 12, 30).isValid());
    EXPECT_EQ(toJalali(QDate()), JalaliDate{});
}

TEST(JalaliCalendar, ConversionRoundTripsDayByDay)
{
    // Seeded with the day before the loop starts, so that the first pass has a predecessor to
    // compare with.
    JalaliDate previous = toJalali(QDate(2019, 12, 31));
    for (QDate day(2020, 1, 1); day <= QDate(2030, 12, 31); day = day.addDays(1)) {
        const JalaliDate jalali = toJalali(day);
        // The round trip alone would accept a conversion that skips a Jalali date; the successor
        // check below catches that.
        ASSERT_EQ(fromJalali(jalali.year, jalali.month, jalali.day), day)
            << qPrintable(day.toString(Qt::ISODate));
        // Each day follows the one before: next day of the month, or the first of the next.
        const bool nextDay = jalali.year == previous.year && jalali.month == previous.month &&
                             jalali.day == previous.day + 1;
        // Crossing a year: 2024-03-19 is 1402/12/29, the last day of a 29-day month, so 2024-03-20
        // must be day 1 of month 1 of 1403.
        const bool nextMonth =
            jalali.day == 1 && previous.day == jalaliDaysInMonth(previous.year, previous.month) &&
            (jalali.month == previous.month + 1 ||
             (jalali.month == 1 && previous.month == 12 && jalali.year == previous.year + 1));
        ASSERT_TRUE(nextDay || nextMonth) << qPrintable(day.toString(Qt::ISODate));
        previous = jalali;
    }
}

TEST(JalaliFormat, ShortAndLongForms)
{
    EXPECT_EQ(formatJalali(QDate(2024, 3, 20)), QStringLiteral("1403/01/01"));
    EXPECT_EQ(formatJalali(QDate(2024, 3, 24)), QStringLiteral("1403/01/05"));
    EXPECT_EQ(formatJalali(QDate(2025, 3, 20)), QStringLiteral("1403/12/30"));
    EXPECT_EQ(formatJalali(QDate(2024, 12, 31)), QStringLiteral("1403/10/11"));
    // The first day of the Jalali calendar; the short form pads the year to four digits, while the
    // long form below pads nothing.
    EXPECT_EQ(formatJalali(QDate(622, 3, 22)), QStringLiteral("0001/01/01"));
    EXPECT_EQ(formatJalali(QDate()), QString());
    EXPECT_EQ(formatJalaliLong(QDate(2025, 3, 21)), QStringLiteral("1 فروردین 1404"));
    EXPECT_EQ(formatJalaliLong(QDate(2024, 12, 31)), QStringLiteral("11 دی 1403"));
    EXPECT_EQ(formatJalaliLong(QDate()), QString());
}

TEST_F(TehranTime, ServerDatesKeepTheirWrittenOrUtcDate)
{
    // Text that does not parse as ISO comes back unchanged, so "1403/01/01", already in display
    // form, survives as it is.
    const struct
    {
        const char* text;
        const char* shown;
    } cases[] = {
        {"2024-03-20", "1403/01/01"},
        {"2024-03-20T23:59:59", "1403/01/01"},
        // 22:00 UTC is already the next day in Tehran; the UTC date is shown.
        {"2024-03-20T22:00:00.000000Z", "1403/01/01"},
        // With an offset the UTC date counts: 01:00 at +03:30 is the day before in UTC.
        {"2024-03-20T01:00:00+03:30", "1402/12/29"},
        {"yesterday", "yesterday"},
        {"1403/01/01", "1403/01/01"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatJalaliDate(QString::fromUtf8(c.text)), QString::fromUtf8(c.shown))
            << c.text;
}

TEST_F(TehranTime, MomentsAreShownInLocalTime)
{
    // 22:05 UTC is 01:35 in Tehran, which moves the shown day on to 1403/01/02. A null moment
    // gives an empty string.
    EXPECT_EQ(formatJalaliDateTime(utc(2024, 3, 20, 22, 5)), QStringLiteral("1403/01/02 - 01:35"));
    EXPECT_EQ(formatJalaliDateTime(local(2024, 3, 20, 9, 7)), QStringLiteral("1403/01/01 - 09:07"));
    EXPECT_EQ(formatJalaliDateTime(QDateTime()), QString());
}

TEST_F(TehranTime, ApiDatesAreTheGregorianDateAsHeld)
{
    EXPECT_EQ(formatApiDate(QDate(2025, 3, 21)), QStringLiteral("2025-03-21"));
    // The year is padded to four digits, as the ISO form requires.
    EXPECT_EQ(formatApiDate(QDate(987, 1, 5)), QStringLiteral("0987-01-05"));
    EXPECT_EQ(formatApiDate(QDate()), QString());
    // Late evening stays on its own day.
    EXPECT_EQ(formatApiDate(local(2025, 3, 20, 23, 30)), QStringLiteral("2025-03-20"));
    // A UTC value gives its UTC date, though Tehran is already on the 21st.
    EXPECT_EQ(formatApiDate(utc(2025, 3, 20, 23, 30)), QStringLiteral("2025-03-20"));
    // An offset value gives the date written in its own offset.
    const QDateTime offset(QDate(2025, 3, 21), QTime(0, 30), QTimeZone(-5 * 3600));
    EXPECT_EQ(formatApiDate(offset), QStringLiteral("2025-03-21"));
}

} // namespace
} // namespace orvane
