/*
 * Compares texts after dropping joiner and direction marks from both sides; letter case and spaces
 * still count.
 */
#include "formatting/server_text.h"

namespace orvane {

namespace {

bool isInvisibleMark(char16_t c)
{
    return c == 0x200C || c == 0x200E || c == 0x200F || c == 0x061C ||
           (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

} // namespace

QString comparableServerText(const QString& text)
{
    QString kept;
    kept.reserve(text.size());
    for (const QChar c : text)
        if (!isInvisibleMark(c.unicode()))
            kept.append(c);
    return kept;
}

bool serverTextEquals(const QString& text, const QString& expected)
{
    return comparableServerText(text) == comparableServerText(expected);
}

bool serverTextContains(const QString& text, const QString& part)
{
    // A part that is empty, or holds nothing but such marks, is found in every text, since
    // contains() is true for an empty one.
    return comparableServerText(text).contains(comparableServerText(part));
}

} // namespace orvane
