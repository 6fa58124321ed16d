#include "formatting/pdf_text.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

TEST(PdfTextTest, DigitsSeparatorsAndJoinersBecomeTheirPrintedForms)
{
    struct Case
    {
        const char16_t* in;
        const char16_t* out;
    };
    const Case cases[] = {
        {u"1,234.50", u"۱\u066C۲۳۴\u066B۵۰"},
        {u"12,", u"۱۲,"},   // a trailing comma is punctuation
        {u",12", u",۱۲"},   // so is a leading one
        {u"a.5", u"a.۵"},   // a full stop after a letter stays
        {u"1, 2", u"۱, ۲"}, // a blank beside the comma
        {u"1,2,3", u"۱\u066C۲\u066C۳"},
        {u"پیش\u200Cنویس", u"پیش\u202Fنویس"},
        {u"INV-12", u"INV-۱۲"},
        {u"", u""},
        {u"😀1,2", u"😀۱\u066C۲"}, // code points outside the basic plane pass through
    };
    for (const Case& c : cases) {
        const QString in = QString::fromUtf16(c.in);
        SCOPED_TRACE(in.toStdString());
        EXPECT_EQ(pdfText(in), QString::fromUtf16(c.out));
        EXPECT_EQ(pdfText(pdfText(in)), pdfText(in));
    }
}

TEST(PdfTextTest, OnlyArabicScriptLettersCountAsPersian)
{
    struct Case
    {
        const char16_t* text;
        bool persian;
    };
    const Case cases[] = {
        {u"INV-12", false},
        {u"", false},
        {u"۱\u066C۲۵۰\u066C۰۰۰", false}, // an amount after preparation
        {u"\u0660\u0669", false},        // Arabic-Indic digits
        {u"\u0621", true},               // first letter of the lower range
        {u"\u064A", true},
        {u"\u064B", false}, // a vowel mark
        {u"\u066E", true},
        {u"\u06D3", true},
        {u"\u06D4", false},
        {u"کد 12", true},
        {u"گ", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.text).toStdString());
        EXPECT_EQ(pdfHasPersianLetters(QString::fromUtf16(c.text)), c.persian);
    }
}

} // namespace
} // namespace orvane
