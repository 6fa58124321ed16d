/*
 * Checks how rates are written, how typed decimals are read, and which characters the input fields
 * take. Whichever script was typed, reading and field formatting settle on the same value or Latin
 * text.
 */
#include "formatting/percent_input_formatter.h"
#include "formatting/quantity_format.h"
#include "formatting/rate_format.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

TEST(RateFormatTest, WholeRatesHaveNoDecimalsOthersTheirShortestForm)
{
    struct Case
    {
        double rate;
        const char* text;
    };
    for (const Case& c :
         {Case{10.0, "10"}, Case{9.0, "9"}, Case{9.5, "9.5"}, Case{0.0, "0"}, Case{-0.0, "0"},
          Case{12.25, "12.25"}, Case{0.1, "0.1"}, Case{100.0, "100"}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(formatRate(c.rate), QString::fromUtf8(c.text));
    }
}

// Unlike parseQuantity, this parser takes no comma as the point, so "۹,۵" is refused. An exponent
// and a lone point are refused too, while a point at either end of the digits is fine: "12." is
// 12.
TEST(RateFormatTest, TypedDecimalsReadTheArabicSeparatorAsThePoint)
{
    struct Case
    {
        const char* text;
        std::optional<double> value;
    };
    const Case cases[] = {
        {"۹٫۵", 9.5},  {"٩٫٥", 9.5},  {"9.5", 9.5}, {" ۹ ", 9.0}, {"۱۰۰", 100.0},
        {".5", 0.5},   {"12.", 12.0}, {"-3", -3.0}, {"", {}},     {"  ", {}},
        {"1.2.3", {}}, {"1e2", {}},   {"۹,۵", {}},  {"abc", {}},  {".", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parseDecimal(QString::fromUtf8(c.text)), c.value);
    }
}

TEST(RateFormatTest, RateFieldsAcceptEveryDigitAndBothSeparators)
{
    for (const QChar c : QStringLiteral("0123456789۰۱۲۳۴۵۶۷۸۹٠١٢٣٤٥٦٧٨٩.٫"))
        EXPECT_TRUE(isRateCharacter(c)) << QString(c).toStdString();
    // Characters are judged one at a time, and a minus is refused here although parseDecimal reads
    // "-3".
    for (const QChar c : QStringLiteral(",٬-+ e%a"))
        EXPECT_FALSE(isRateCharacter(c)) << QString(c).toStdString();
}

TEST(RateFormatTest, PercentAndQuantityFieldsReadThePersianSeparatorAsThePoint)
{
    const TextEditValue empty;
    TextEditValue typed;
    typed.text = QStringLiteral("۹٫۵");
    // The caret sits after the third character, where it stands once "۹٫۵" has been typed.
    typed.selectionBase = typed.selectionExtent = 3;
    EXPECT_EQ(percentInputFormatter(empty, typed).text, QStringLiteral("9.5"));
    EXPECT_EQ(quantityInputFormatter(empty, typed).text, QStringLiteral("9.5"));
    EXPECT_EQ(parseQuantity(QStringLiteral("۹٫۵")), 9.5);
}

} // namespace
} // namespace orvane
