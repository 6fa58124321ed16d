/*
 * Checks comparison of texts that may differ in invisible marks. Non-joiners and direction marks
 * are ignored on both sides when testing equality or containment, while blanks and punctuation
 * still count.
 */
#include "formatting/server_text.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

TEST(ServerTextTest, JoinersAndDirectionMarksDoNotCount)
{
    // Every mark that is dropped, alone between two words; other invisible characters stay.
    const QString before = QStringLiteral("نام");
    const QString after = QStringLiteral("کالا");
    const char16_t dropped[] = {0x200C, 0x200E, 0x200F, 0x061C, 0x202A, 0x202B, 0x202C,
                                0x202D, 0x202E, 0x2066, 0x2067, 0x2068, 0x2069};
    for (const char16_t mark : dropped)
        EXPECT_EQ(comparableServerText(before + QChar(mark) + after).toStdString(),
                  (before + after).toStdString())
            << int(mark);
    // The zero-width space, the zero-width joiner and the no-break space must survive, so the
    // stripping cannot be widened to all invisible characters.
    for (const char16_t kept : {char16_t(0x200B), char16_t(0x200D), char16_t(0x00A0)}) {
        const QString text = before + QChar(kept) + after;
        EXPECT_EQ(comparableServerText(text).toStdString(), text.toStdString()) << int(kept);
    }

    struct Case
    {
        const char16_t* text;
        const char16_t* other;
        bool equal;
        bool contains;
    };
    // A closing full stop breaks equality but not containment. A doubled blank breaks both, since
    // blanks are not collapsed. An empty text equals and contains another empty one.
    const Case cases[] = {
        {u"حساب\u200Cهای پیش\u200Cفرض", u"حساب\u200Cهای پیش\u200Cفرض", true, true},
        {u"حساب\u200Cهای پیش\u200Cفرض", u"پیش\u200Cفرض", false, true},
        {u"\u202Bدر تنظیمات\u202C مشخص کنید.", u"در تنظیمات مشخص کنید", false, true},
        {u"\u2067در\u200F تنظیمات مشخص کنید\u2069", u"در تنظیمات مشخص کنید", true, true},
        {u"در تنظیمات مشخص کنید", u"در  تنظیمات مشخص کنید", false, false},
        {u"حساب خرید", u"پرداختنی", false, false},
        {u"", u"", true, true},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        const QString other = QString::fromUtf16(c.other);
        const QString unjoined = QString(other).remove(QChar(0x200C));
        SCOPED_TRACE(text.toStdString() + " / " + other.toStdString());
        // The other side as written and without its joiners: both compare the same.
        EXPECT_EQ(serverTextEquals(text, other), c.equal);
        EXPECT_EQ(serverTextEquals(text, unjoined), c.equal);
        // Equality is also tried with the sides swapped. Containment is not, because its result
        // depends on which text is searched.
        EXPECT_EQ(serverTextEquals(unjoined, text), c.equal);
        EXPECT_EQ(serverTextContains(text, other), c.contains);
        EXPECT_EQ(serverTextContains(text, unjoined), c.contains);
    }
}

} // namespace
} // namespace orvane
