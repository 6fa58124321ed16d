// Input filters alone, and bound to a field: typing, pasting, the caret and the selection.

#include "formatting/latin_digits.h"
#include "formatting/thousands_separator_input_formatter.h"
#include "support/typing.h"
#include "widgets/text_input_filter.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>

namespace orvane {
namespace {

// Base is the end where the selection began and extent is the end that carries the caret, so
// extent may be the smaller number. Both start at base, then only the extent moves.
TextEditValue selected(QString text, int base, int extent)
{
    TextEditValue value = TextEditValue::collapsed(std::move(text), base);
    value.selectionExtent = extent;
    return value;
}

// One row of the table: the filter gets the value before the edit and the raw value after it, and
// must return the expected one.
struct FilterCase
{
    // Becomes part of the test's name, so it has to be unique in the table and made of ASCII
    // letters, digits or underscores, as GoogleTest requires.
    const char* name;
    InputFilter filter;
    TextEditValue before;
    TextEditValue typed;
    TextEditValue expected;
};

class InputFilterTable : public ::testing::TestWithParam<FilterCase>
{
};

TEST_P(InputFilterTable, mapsTheEditToWhatTheFieldShows)
{
    const FilterCase& c = GetParam();
    EXPECT_EQ(c.filter(c.before, c.typed), c.expected);
}

const auto kLetters = [](QChar ch) { return ch.isLetter(); };

// Offsets shrink by the number of characters dropped before them: in "12a-3" the caret at 5 loses
// two and lands on 3, and in "a1b2c" the selection 4 to 0 becomes 2 to 0. The length limit depends
// on the value before the edit: a full field with a plain caret returns to its old value, while
// one with room, or with a selection to replace, takes the new text cut to the limit.
INSTANTIATE_TEST_SUITE_P(
    Filters, InputFilterTable,
    ::testing::Values(
        FilterCase{"digitsDropOthersAndKeepTheCaretBesideItsCharacter", digitsOnly(),
                   TextEditValue::collapsed("12", 2), TextEditValue::collapsed("12a-3", 5),
                   TextEditValue::collapsed("123", 3)},
        FilterCase{"aRefusedCharacterInTheMiddleLeavesTheCaretWhereItWas", digitsOnly(),
                   TextEditValue::collapsed("1234", 2), TextEditValue::collapsed("12x34", 3),
                   TextEditValue::collapsed("1234", 2)},
        FilterCase{"aSelectionMovesWithTheCharactersItSpans", allowCharacters(kLetters),
                   TextEditValue::collapsed("", 0), selected("a1b2c", 4, 0), selected("abc", 2, 0)},
        FilterCase{"persianDigitsAreNotDigitsHere", digitsOnly(), TextEditValue::collapsed("1", 1),
                   TextEditValue::collapsed("1۲", 2), TextEditValue::collapsed("1", 1)},
        FilterCase{"withinTheLimitNothingChanges", maxLength(3), TextEditValue::collapsed("ab", 2),
                   TextEditValue::collapsed("abc", 3), TextEditValue::collapsed("abc", 3)},
        FilterCase{"aFullFieldRefusesOneMore", maxLength(3), TextEditValue::collapsed("abc", 1),
                   TextEditValue::collapsed("axbc", 2), TextEditValue::collapsed("abc", 1)},
        FilterCase{"aLongPasteKeepsItsBeginning", maxLength(3), TextEditValue::collapsed("a", 1),
                   TextEditValue::collapsed("awxyz", 5), TextEditValue::collapsed("awx", 3)},
        FilterCase{"aFullFieldWithASelectionTakesTheReplacementCut", maxLength(3),
                   selected("abc", 0, 3), TextEditValue::collapsed("wxyz", 4),
                   TextEditValue::collapsed("wxy", 3)},
        FilterCase{"lettersBecomeCapitalsAndTheCaretStays", upperCase(),
                   TextEditValue::collapsed("", 0), TextEditValue::collapsed("ab-1ç", 2),
                   TextEditValue::collapsed("AB-1Ç", 2)}),
    [](const auto& info) { return std::string(info.param.name); });

// The order of the filters matters. Digits of other scripts must become Latin before digitsOnly,
// which would drop them, and the limit comes last so that it counts only the digits that remain.
class BoundFieldTest : public ::testing::Test
{
protected:
    BoundFieldTest()
    {
        installInputFilters(&field, {latinDigitsInputFormatter, digitsOnly(), maxLength(5)});
        field.show();
        field.setFocus();
    }

    // GoogleTest builds a new fixture for each test, so no text, caret or connection carries over.
    QLineEdit field;
};

TEST_F(BoundFieldTest, typedTextIsFilteredAsItComes)
{
    testing::typeText(&field, QStringLiteral("۱2a٣"));
    EXPECT_EQ(field.text(), QStringLiteral("123"));
    EXPECT_EQ(field.cursorPosition(), 3);

    testing::typeText(&field, QStringLiteral("4567"));
    EXPECT_EQ(field.text(), QStringLiteral("12345")) << "the sixth digit is refused";
    EXPECT_EQ(field.cursorPosition(), 5);
}

TEST_F(BoundFieldTest, typingInTheMiddleKeepsTheCaretAfterWhatWasTyped)
{
    testing::typeText(&field, QStringLiteral("1234"));
    // With the caret at 1 the raw edit is "1x234" with the caret at 2. Dropping the x must bring
    // it back to 1.
    field.setCursorPosition(1);
    testing::typeText(&field, QStringLiteral("x"));
    EXPECT_EQ(field.text(), QStringLiteral("1234"));
    EXPECT_EQ(field.cursorPosition(), 1) << "a refused character does not move the caret";

    // Four digits leave room for one more under the limit of five, so this one is converted and
    // kept.
    testing::typeText(&field, QStringLiteral("۹"));
    EXPECT_EQ(field.text(), QStringLiteral("19234"));
    EXPECT_EQ(field.cursorPosition(), 2);
}

TEST_F(BoundFieldTest, pastedTextIsFilteredAndCutAtTheLimit)
{
    testing::typeText(&field, QStringLiteral("1"));
    // The raw text is already longer than five characters. Cutting it first would leave only
    // "123", whereas dropping the separators first gives "1234567", cut to "12345".
    QApplication::clipboard()->setText(QStringLiteral("۲-۳ 4 5 6 7"));
    field.paste();
    EXPECT_EQ(field.text(), QStringLiteral("12345"));
    EXPECT_EQ(field.cursorPosition(), 5);

    // Selects "234", so the paste makes "1a9b5" with the caret at 4. The two dropped letters both
    // stand before it, which gives 2.
    field.setSelection(1, 3);
    QApplication::clipboard()->setText(QStringLiteral("a9b"));
    field.paste();
    EXPECT_EQ(field.text(), QStringLiteral("195"));
    EXPECT_EQ(field.cursorPosition(), 2) << "the caret follows the kept part of the paste";
}

TEST_F(BoundFieldTest, WhoListensToTheTextHearsWhatTheFieldShowsLast)
{
    // A page keeps what textChanged says: the text as typed, before the filters, must not come
    // after what they made of it (the journal form showed 5,000,000 as 500,0000 when it
    // rebuilt its lines from what it kept).
    QStringList heard;
    QObject::connect(&field, &QLineEdit::textChanged, [&](const QString& text) { heard << text; });
    testing::typeText(&field, QStringLiteral("1a2"));
    // Stops the test here on an empty list, because last() needs at least one element.
    ASSERT_FALSE(heard.isEmpty());
    EXPECT_EQ(heard.last(), QStringLiteral("12")) << heard.join(u'|').toStdString();
    // Stricter than the check on the last entry: the unfiltered text must not be announced even in
    // passing.
    EXPECT_FALSE(heard.contains(QStringLiteral("1a"))) << heard.join(u'|').toStdString();

    // A separate field is needed, since the fixture's filters would strip the commas and stop at
    // five characters. Grouping also shifts while typing: a zero after "5,000" has to give
    // "50,000".
    QLineEdit amount;
    installInputFilters(&amount, {thousandsSeparatorInputFormatter});
    QString kept;
    QObject::connect(&amount, &QLineEdit::textChanged, [&](const QString& text) { kept = text; });
    amount.show();
    amount.setFocus();
    testing::typeText(&amount, QStringLiteral("5000000"));
    EXPECT_EQ(amount.text(), QStringLiteral("5,000,000"));
    EXPECT_EQ(kept, QStringLiteral("5,000,000"));
}

// Letters would not survive digitsOnly, so seeing "ab" unchanged shows that setText is not
// filtered.
TEST_F(BoundFieldTest, textSetByTheProgramIsShownAsGiven)
{
    field.setText(QStringLiteral("ab"));
    EXPECT_EQ(field.text(), QStringLiteral("ab"));
}

// A backward selection from 4 to 1 covers "bcd" with the caret at 1. Reading the value back must
// keep that direction, not just the selected range.
TEST(TextInputFilterShow, putsTheSelectionWithItsCaretAtTheExtent)
{
    QLineEdit field;
    TextInputFilter::show(field, selected(QStringLiteral("abcdef"), 4, 1));
    EXPECT_EQ(field.selectedText(), QStringLiteral("bcd"));
    EXPECT_EQ(field.cursorPosition(), 1);
    EXPECT_EQ(TextInputFilter::valueOf(field), selected(QStringLiteral("abcdef"), 4, 1));
}

} // namespace
} // namespace orvane
