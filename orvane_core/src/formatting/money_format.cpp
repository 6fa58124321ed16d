/*
 * Moves amounts between rials and the display unit in integer arithmetic and writes them with
 * grouped digits. fromRial divides and rounds, the format methods group its result, and parseInput
 * goes the other way by reading digits and multiplying. Sign and magnitude are handled apart, so
 * the most negative 64-bit amount takes the same path as the others. formatChartAmount first
 * brings a double into the integer range and then joins that path.
 */
#include "formatting/money_format.h"

#include "formatting/latin_digits.h"

#include <QtNumeric>

#include <cmath>
#include <limits>

namespace orvane {

namespace {

// |n| without overflow: INT64_MIN has no positive counterpart.
quint64 magnitude(qint64 n)
{
    return n < 0 ? quint64(0) - quint64(n) : quint64(n);
}

qint64 withSign(quint64 magnitude, bool negative)
{
    // Callers keep magnitude within 2^63 for negatives and below it otherwise.
    return negative ? qint64(quint64(0) - magnitude) : qint64(magnitude);
}

bool isBlank(QChar ch)
{
    // QChar::isSpace does not count U+FEFF as a space, so it is named here.
    return ch.isSpace() || ch == QChar(0xFEFF);
}

} // namespace

QString formatAmount(qint64 n)
{
    const QString digits = QString::number(magnitude(n));
    QString grouped;
    grouped.reserve(digits.size() + digits.size() / 3 + 1);
    if (n < 0)
        grouped += u'-';
    for (qsizetype i = 0; i < digits.size(); ++i) {
        // A comma goes before a digit when the digits left are a multiple of three: "1234567" gets
        // one at i = 1 and i = 4. The i > 0 test keeps "123" from starting with a comma.
        if (i > 0 && (digits.size() - i) % 3 == 0)
            grouped += u',';
        grouped += digits[i];
    }
    return grouped;
}

qint64 MoneyFormatter::fromRial(qint64 rials) const
{
    const qint64 multiplier = rialMultiplier(m_unit);
    if (multiplier == 1)
        return rials;
    const quint64 a = magnitude(rials);
    const quint64 m = quint64(multiplier);
    quint64 q = a / m;
    // Doubling the remainder compares it with half the multiplier without fractions: 15 leaves 5,
    // and 10 >= 10 rounds up to 2; 14 leaves 4, and 8 < 10 stays at 1.
    if (2 * (a % m) >= m)
        ++q;
    return withSign(q, rials < 0);
}

QString MoneyFormatter::format(qint64 rials) const
{
    return formatAmount(fromRial(rials));
}

QString MoneyFormatter::formatWithUnit(qint64 rials) const
{
    return format(rials) + u' ' + currencyUnitLabel(m_unit);
}

QString MoneyFormatter::inputText(qint64 rials) const
{
    return formatAmount(fromRial(rials));
}

std::optional<qint64> MoneyFormatter::parseInput(const QString& text) const
{
    const QString latin = toLatinDigits(text);
    QString cleaned;
    cleaned.reserve(latin.size());
    for (const QChar ch : latin) {
        // Separators are dropped wherever they stand, so grouping is not checked: "1,2,3" reads as
        // 123.
        if (ch == u',' || isBlank(ch))
            continue;
        cleaned += ch;
    }
    qsizetype i = 0;
    bool negative = false;
    if (i < cleaned.size() && (cleaned[i] == u'+' || cleaned[i] == u'-')) {
        negative = cleaned[i] == u'-';
        ++i;
    }
    // Stops a text of only blanks and commas, or a lone sign, from reading as 0.
    if (i == cleaned.size())
        return std::nullopt;
    // Accumulated as a magnitude that may reach 2^63, so the most negative amount still parses.
    const quint64 limit = quint64(std::numeric_limits<qint64>::max()) + (negative ? 1 : 0);
    quint64 units = 0;
    for (; i < cleaned.size(); ++i) {
        const char16_t unit = cleaned[i].unicode();
        if (unit < u'0' || unit > u'9')
            return std::nullopt;
        const quint64 digit = unit - u'0';
        // Tested before multiplying, so units never wraps. For a positive amount with units at
        // 922337203685477580, a next digit of 7 still fits and 8 is refused.
        if (units > (limit - digit) / 10)
            return std::nullopt;
        units = units * 10 + digit;
    }
    qint64 rials = 0;
    // An amount can fit in toman and still overflow once multiplied into rials, hence this second
    // check.
    if (qMulOverflow(withSign(units, negative), rialMultiplier(m_unit), &rials))
        return std::nullopt;
    return rials;
}

QString formatChartAmount(const MoneyFormatter& formatter, double rials)
{
    qint64 whole = 0;
    if (!std::isnan(rials)) {
        // 2^63 is exact as a double; anything at or beyond it stops at the limit.
        constexpr double kLimit = 9223372036854775808.0;
        const double rounded = std::round(rials);
        // The bounds differ because -2^63 fits in qint64 while 2^63 does not.
        if (rounded >= kLimit)
            whole = std::numeric_limits<qint64>::max();
        else if (rounded < -kLimit)
            whole = std::numeric_limits<qint64>::min();
        else
            whole = qint64(rounded);
    }
    return toPersianDigits(formatter.formatWithUnit(whole));
}

} // namespace orvane
