/*
 * Exercises the filters that rewrite or refuse an edit in a text field, each taking the value
 * before the edit and the value after it and returning the value to keep. Thousands grouping
 * rebuilds the text and must find the caret again; the percent and quantity filters either accept
 * the edit with its digits converted or give back the old value whole; the Latin digit filter only
 * swaps digits. Tables of edit cases drive the first three, and small builders make carets,
 * selections and composing ranges for them.
 */
#include "formatting/latin_digits.h"
#include "formatting/percent_input_formatter.h"
#include "formatting/thousands_separator_input_formatter.h"

#include <gtest/gtest.h>

#include <functional>

namespace orvane {
namespace {

using Filter = std::function<TextEditValue(const TextEditValue&, const TextEditValue&)>;

// The caret counts UTF-16 units of the decoded string, not bytes of the literal: four Persian
// digits take eight bytes in UTF-8 but end at caret 4.
TextEditValue caretAt(const char* text, int caret)
{
    return TextEditValue::collapsed(QString::fromUtf8(text), caret);
}

// Types `keys` one code unit at a time at the caret, through the filter, as a field would.
TextEditValue typeKeys(const Filter& filter, TextEditValue value, const QString& keys)
{
    for (const QChar key : keys) {
        const int caret = value.selectionEnd();
        // The raw edit has the key inserted and the caret just past it, and the filtered result is
        // the old value for the next key. From "1,234" with the caret at 5, typing 5 gives
        // "1,2345" at 6, which the thousands filter turns into "12,345" at 6.
        TextEditValue edited = TextEditValue::collapsed(value.text, caret + 1);
        edited.text.insert(caret, key);
        value = filter(value, edited);
    }
    return value;
}

std::string describe(const TextEditValue& value)
{
    return QStringLiteral("\"%1\" [%2,%3] composing [%4,%5]")
        .arg(value.text)
        .arg(value.selectionBase)
        .arg(value.selectionExtent)
        .arg(value.composingStart)
        .arg(value.composingEnd)
        .toStdString();
}

// One row of a filter table. For a refused edit, expected equals before, caret included.
struct EditCase
{
    const char* name;
    TextEditValue before;
    TextEditValue after;
    TextEditValue expected;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name instead of the raw
// bytes of the struct.
void PrintTo(const EditCase& c, std::ostream* os)
{
    *os << c.name;
}

// GoogleTest allows only letters, digits and underscores in a parameterised name, so "no digit
// left" becomes "no_digit_left". Names must still differ after this replacement within one suite.
std::string caseName(const ::testing::TestParamInfo<EditCase>& info)
{
    std::string name = info.param.name;
    // The cast matters because std::isalnum is undefined for a negative char, which a non-ASCII
    // byte can be.
    for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    return name;
}

class ThousandsFilterTest : public ::testing::TestWithParam<EditCase>
{
};

TEST_P(ThousandsFilterTest, RegroupsAndKeepsTheCaretAfterTheSameDigit)
{
    const EditCase& c = GetParam();
    const TextEditValue result = thousandsSeparatorInputFormatter(c.before, c.after);
    EXPECT_EQ(result, c.expected) << describe(result);
}

// The extent may lie before the base, which makes a reversed selection; -1 for both means no
// selection.
TextEditValue selecting(const char* text, int base, int extent)
{
    TextEditValue value = caretAt(text, base);
    value.selectionExtent = extent;
    return value;
}

TextEditValue composing(TextEditValue value, int start, int end)
{
    value.composingStart = start;
    value.composingEnd = end;
    return value;
}

// The caret is placed by counting digits before the selection end, leading zeros included, then
// walking past as many digits in the regrouped text. For "1234567" selected from 2 to 5, five
// digits precede the end, and "1,234,5" is seven characters, so the caret lands at 7. In "0,0912"
// at 4 three digits precede it, which is the end of "912". The 64-bit limit applies to the value,
// not the length: 28 digits that are mostly leading zeros pass, while 9223372036854775808 returns
// the old value.
INSTANTIATE_TEST_SUITE_P(
    Edits, ThousandsFilterTest,
    ::testing::Values(
        EditCase{"paste persian digits", caretAt("", 0), caretAt("۱۲۳۴", 4), caretAt("1,234", 5)},
        EditCase{"deleting the comma keeps the amount", caretAt("1,234", 2), caretAt("1234", 1),
                 caretAt("1,234", 1)},
        EditCase{"digit typed in the middle", caretAt("1,234", 1), caretAt("15,234", 2),
                 caretAt("15,234", 2)},
        EditCase{"backspace at the end regroups", caretAt("12,345", 6), caretAt("12,34", 5),
                 caretAt("1,234", 5)},
        EditCase{"forward delete at the start", caretAt("1,234", 0), caretAt(",234", 0),
                 caretAt("234", 0)},
        EditCase{"signs points and letters dropped", caretAt("", 0), caretAt("-12a.3", 6),
                 caretAt("123", 3)},
        EditCase{"everything deleted", caretAt("5", 1), caretAt("", 0), caretAt("", 0)},
        EditCase{"no digit left", caretAt("", 0), caretAt("abc", 3), caretAt("", 0)},
        EditCase{"second zero collapses", caretAt("0", 1), caretAt("00", 2), caretAt("0", 1)},
        EditCase{"caret counts digits, zeros included", caretAt("0", 1), caretAt("0,0912", 4),
                 caretAt("912", 3)},
        EditCase{"selection collapses to its end", caretAt("", 0), selecting("1234567", 2, 5),
                 caretAt("1,234,567", 7)},
        EditCase{"reversed selection uses its end", caretAt("", 0), selecting("1234567", 5, 2),
                 caretAt("1,234,567", 7)},
        EditCase{"caret beyond the text is clamped", caretAt("", 0), caretAt("1234", 40),
                 caretAt("1,234", 5)},
        EditCase{"no selection puts the caret first", caretAt("", 0), selecting("1234", -1, -1),
                 caretAt("1,234", 0)},
        EditCase{"composing range is dropped", caretAt("12", 2), composing(caretAt("123", 3), 2, 3),
                 caretAt("123", 3)},
        EditCase{"largest amount fits", caretAt("", 0), caretAt("9223372036854775807", 19),
                 caretAt("9,223,372,036,854,775,807", 25)},
        EditCase{"one digit past 64 bits is refused", caretAt("922,337,203,685,477,580", 23),
                 caretAt("922,337,203,685,477,5808", 24), caretAt("922,337,203,685,477,580", 23)},
        EditCase{"many leading zeros still fit", caretAt("", 0),
                 caretAt("0000000000000000000000000001", 28), caretAt("1", 1)}),
    caseName);

// Typing 007 passes through "0", then "00" collapsed to "0", then "07" reduced to "7", so the
// caret must stay at 1 rather than advance with each key.
TEST(ThousandsFilter, TypingKeyByKey)
{
    EXPECT_EQ(typeKeys(thousandsSeparatorInputFormatter, caretAt("", 0), QStringLiteral("۱۲۳۴")),
              caretAt("1,234", 5));
    EXPECT_EQ(typeKeys(thousandsSeparatorInputFormatter, caretAt("", 0), QStringLiteral("007")),
              caretAt("7", 1));
    EXPECT_EQ(typeKeys(thousandsSeparatorInputFormatter, caretAt("", 0), QStringLiteral("1234567")),
              caretAt("1,234,567", 9));
}

class PercentFilterTest : public ::testing::TestWithParam<EditCase>
{
};

TEST_P(PercentFilterTest, RefusesEditsThatBreakTheShape)
{
    const EditCase& c = GetParam();
    const TextEditValue result = percentInputFormatter(c.before, c.after);
    EXPECT_EQ(result, c.expected) << describe(result);
}

// Differs from the rejected texts below, so getting it back shows that the edit was refused and
// not merely trimmed.
const TextEditValue kOldPercent = caretAt("10", 2);

// Unfinished texts such as ".", "10." and an empty field must pass, or the user could not type on
// towards a valid number. "100." passes while "100.01" is above the limit. Replacing a digit or
// separator keeps the length, so the composing range survives here, unlike in the thousands
// filter. A Devanagari digit is refused although Unicode classes it as a digit.
INSTANTIATE_TEST_SUITE_P(
    Edits, PercentFilterTest,
    ::testing::Values(
        EditCase{"hundred", kOldPercent, caretAt("100", 3), caretAt("100", 3)},
        EditCase{"two decimals", kOldPercent, caretAt("99.99", 5), caretAt("99.99", 5)},
        EditCase{"lone point", caretAt("", 0), caretAt(".", 1), caretAt(".", 1)},
        EditCase{"trailing point", kOldPercent, caretAt("10.", 3), caretAt("10.", 3)},
        EditCase{"hundred with a point", kOldPercent, caretAt("100.", 4), caretAt("100.", 4)},
        EditCase{"cleared", kOldPercent, caretAt("", 0), caretAt("", 0)},
        EditCase{"persian digits and separator", kOldPercent, composing(caretAt("۱۲٫۵", 4), 0, 4),
                 composing(caretAt("12.5", 4), 0, 4)},
        EditCase{"comma as the point", kOldPercent, caretAt("12,5", 4), caretAt("12.5", 4)},
        EditCase{"above a hundred", kOldPercent, caretAt("100.5", 5), kOldPercent},
        EditCase{"just above a hundred", kOldPercent, caretAt("100.01", 6), kOldPercent},
        EditCase{"four digits", kOldPercent, caretAt("1000", 4), kOldPercent},
        EditCase{"three decimals", kOldPercent, caretAt("12.345", 6), kOldPercent},
        EditCase{"two points", kOldPercent, caretAt("1.2.", 4), kOldPercent},
        EditCase{"a sign", kOldPercent, caretAt("-5", 2), kOldPercent},
        EditCase{"a letter", kOldPercent, caretAt("1a", 2), kOldPercent},
        EditCase{"a line break", kOldPercent, caretAt("12\n", 3), kOldPercent},
        EditCase{"a digit of another script", kOldPercent, caretAt("1१", 2), kOldPercent}),
    caseName);

class QuantityFilterTest : public ::testing::TestWithParam<EditCase>
{
};

TEST_P(QuantityFilterTest, AllowsElevenDigitsAndFourDecimals)
{
    const EditCase& c = GetParam();
    const TextEditValue result = quantityInputFormatter(c.before, c.after);
    EXPECT_EQ(result, c.expected) << describe(result);
}

const TextEditValue kOldQuantity = caretAt("2", 1);

// The longest text is 11 digits, a point and 4 decimals, 16 characters in all. One more digit on
// either side of the point is refused, but the value has no upper limit of its own, so 1000
// passes.
INSTANTIATE_TEST_SUITE_P(
    Edits, QuantityFilterTest,
    ::testing::Values(
        EditCase{"no upper bound", kOldQuantity, caretAt("1000", 4), caretAt("1000", 4)},
        EditCase{"longest accepted", kOldQuantity, caretAt("12345678901.1234", 16),
                 caretAt("12345678901.1234", 16)},
        EditCase{"persian decimal", kOldQuantity, caretAt("۲٫۵", 3), caretAt("2.5", 3)},
        EditCase{"trailing point", kOldQuantity, caretAt("2.", 2), caretAt("2.", 2)},
        EditCase{"twelve integer digits", kOldQuantity, caretAt("123456789012", 12), kOldQuantity},
        EditCase{"five decimals", kOldQuantity, caretAt("1.12345", 7), kOldQuantity},
        EditCase{"negative", kOldQuantity, caretAt("-2", 2), kOldQuantity}),
    caseName);

TEST(LatinDigitsFilter, ConvertsAndKeepsSelectionAndComposing)
{
    // Two letters and a blank put the digits at 3 to 6. They mix Persian 1 and 2 with an
    // Arabic-Indic 3, and both kinds must convert.
    TextEditValue typed = composing(selecting("کد ۱۲٣", 3, 6), 3, 6);
    typed.affinity = TextAffinity::upstream;
    // Conversion is one unit for one unit, so the offsets stay right; the expected value is a copy
    // with nothing but the text replaced.
    TextEditValue expected = typed;
    expected.text = QStringLiteral("کد 123");
    EXPECT_EQ(latinDigitsInputFormatter(caretAt("", 0), typed), expected);

    // Nothing to convert: the new value passes as it is.
    const TextEditValue plain = composing(selecting("abc 12", 1, 4), 0, 2);
    EXPECT_EQ(latinDigitsInputFormatter(caretAt("", 0), plain), plain);
}

} // namespace
} // namespace orvane
