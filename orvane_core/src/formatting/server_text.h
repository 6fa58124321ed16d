#pragma once

// Texts from the server that choose what the program does (which way to offer under a message)
// are compared without the zero-width non-joiner and the direction marks: the same sentence
// arrives with or without them, depending on who typed it and where it passed through.

#include <QString>

namespace orvane {

// The text without U+200C, U+200E, U+200F, U+061C, U+202A..U+202E and U+2066..U+2069.
QString comparableServerText(const QString& text);

// Both sides compared as comparableServerText gives them.
bool serverTextEquals(const QString& text, const QString& expected);
bool serverTextContains(const QString& text, const QString& part);

} // namespace orvane
