/*
 * Rewrites a text for printing one code point at a time, choosing each separator by its
 * neighbours, and separately tests a text for Persian letters.
 */
#include "formatting/pdf_text.h"

namespace orvane {

namespace {

bool isAsciiDigit(char32_t c)
{
    return c >= U'0' && c <= U'9';
}

} // namespace

QString pdfText(const QString& text)
{
    QString joined = text;
    joined.replace(QChar(0x200C), QChar(0x202F));
    // Neighbours are read from the text before any digit is turned, so "1,2,3" keeps both
    // separators.
    const QList<uint> points = joined.toUcs4();
    QString out;
    out.reserve(joined.size());
    for (qsizetype i = 0; i < points.size(); ++i) {
        const char32_t c = points[i];
        // In "1.5," the point has digits on both sides and is replaced, while the comma ends the
        // text and stays.
        const bool digitsAround = i > 0 && i + 1 < points.size() && isAsciiDigit(points[i - 1]) &&
                                  isAsciiDigit(points[i + 1]);
        if (isAsciiDigit(c))
            out.append(QChar(char16_t(0x06F0 + (c - U'0'))));
        else if (c == U',' && digitsAround)
            out.append(QChar(0x066C));
        else if (c == U'.' && digitsAround)
            out.append(QChar(0x066B));
        else {
            const char32_t one[] = {c};
            // A code point above U+FFFF needs two UTF-16 units, which a single QChar could not
            // hold.
            out.append(QString::fromUcs4(one, 1));
        }
    }
    return out;
}

bool pdfHasPersianLetters(const QString& text)
{
    for (const uint c : text.toUcs4()) {
        // The gap between the ranges leaves out the Arabic-Indic digits and separators, and the
        // upper end stops before the Persian digits at U+06F0.
        if ((c >= 0x0621 && c <= 0x064A) || (c >= 0x066E && c <= 0x06D3))
            return true;
    }
    return false;
}

} // namespace orvane
