#pragma once

#include <QString>

#include <algorithm>

namespace orvane {

// Which side of a line break or bidi boundary the caret leans to.
enum class TextAffinity { upstream, downstream };

// What a text field shows: its text, the selection (base and extent, UTF-16 offsets, -1 for
// none) and the range an input method is still composing (-1 for none). Input filters map the
// value before an edit and the value after it to the value the field is to show.
struct TextEditValue
{
    QString text;
    int selectionBase = -1;
    int selectionExtent = -1;
    TextAffinity affinity = TextAffinity::downstream;
    int composingStart = -1;
    int composingEnd = -1;

    // The text with a caret at `caret` and nothing being composed.
    static TextEditValue collapsed(QString text, int caret)
    {
        TextEditValue value;
        value.text = std::move(text);
        value.selectionBase = caret;
        value.selectionExtent = caret;
        return value;
    }

    int selectionStart() const { return std::min(selectionBase, selectionExtent); }
    int selectionEnd() const { return std::max(selectionBase, selectionExtent); }
    bool isComposing() const { return composingStart >= 0 && composingEnd >= composingStart; }

    friend bool operator==(const TextEditValue&, const TextEditValue&) = default;
};

} // namespace orvane
