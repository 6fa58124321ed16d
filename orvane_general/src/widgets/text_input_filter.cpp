#include "widgets/text_input_filter.h"

#include <QLineEdit>

#include <algorithm>

namespace orvane {

TextInputFilter::TextInputFilter(QLineEdit* field, std::vector<InputFilter> filters)
    : QObject(field), m_field(field), m_filters(std::move(filters)), m_shown(valueOf(*field))
{
    connect(field, &QLineEdit::textEdited, this, &TextInputFilter::edited);
    connect(field, &QLineEdit::textChanged, this, &TextInputFilter::remember);
    connect(field, &QLineEdit::cursorPositionChanged, this, &TextInputFilter::remember);
    connect(field, &QLineEdit::selectionChanged, this, &TextInputFilter::remember);
}

TextEditValue TextInputFilter::valueOf(const QLineEdit& field)
{
    const int caret = field.cursorPosition();
    TextEditValue value = TextEditValue::collapsed(field.text(), caret);
    if (field.hasSelectedText()) {
        const int start = field.selectionStart();
        const int end = field.selectionEnd();
        // The caret is the moving end of a selection.
        value.selectionBase = caret == start ? end : start;
        value.selectionExtent = caret;
    }
    return value;
}

void TextInputFilter::show(QLineEdit& field, const TextEditValue& value)
{
    if (field.text() != value.text)
        field.setText(value.text);
    const int length = int(value.text.size());
    if (value.selectionBase < 0 || value.selectionExtent < 0) {
        field.setCursorPosition(length);
        return;
    }
    const int base = std::clamp(value.selectionBase, 0, length);
    const int extent = std::clamp(value.selectionExtent, 0, length);
    if (base == extent)
        field.setCursorPosition(extent);
    else
        field.setSelection(base, extent - base);
}

TextEditValue TextInputFilter::apply(const TextEditValue& oldValue,
                                     const TextEditValue& newValue) const
{
    TextEditValue value = newValue;
    for (const InputFilter& filter : m_filters)
        value = filter(oldValue, value);
    return value;
}

void TextInputFilter::edited()
{
    if (m_applying)
        return;
    const TextEditValue before = m_shown;
    const TextEditValue typed = valueOf(*m_field);
    const TextEditValue result = apply(before, typed);
    if (result != typed) {
        m_applying = true;
        show(*m_field, result);
        m_applying = false;
    }
    m_shown = valueOf(*m_field);
}

void TextInputFilter::remember()
{
    if (!m_applying)
        m_shown = valueOf(*m_field);
}

TextInputFilter* installInputFilters(QLineEdit* field, std::vector<InputFilter> filters)
{
    return new TextInputFilter(field, std::move(filters));
}

InputFilter allowCharacters(std::function<bool(QChar)> allowed)
{
    return [allowed = std::move(allowed)](const TextEditValue&, const TextEditValue& newValue) {
        const QString& text = newValue.text;
        QString kept;
        kept.reserve(text.size());
        // keptBefore[i]: how many characters before offset i stay.
        std::vector<int> keptBefore(text.size() + 1, 0);
        for (qsizetype i = 0; i < text.size(); ++i) {
            keptBefore[i] = int(kept.size());
            if (allowed(text[i]))
                kept.append(text[i]);
        }
        keptBefore[text.size()] = int(kept.size());
        if (kept.size() == text.size())
            return newValue;
        const auto map = [&keptBefore](int offset) {
            return offset < 0 ? offset
                              : keptBefore[std::min<size_t>(size_t(offset), keptBefore.size() - 1)];
        };
        TextEditValue result = newValue;
        result.text = kept;
        result.selectionBase = map(newValue.selectionBase);
        result.selectionExtent = map(newValue.selectionExtent);
        result.composingStart = map(newValue.composingStart);
        result.composingEnd = map(newValue.composingEnd);
        if (result.composingStart >= result.composingEnd)
            result.composingStart = result.composingEnd = -1;
        return result;
    };
}

InputFilter digitsOnly()
{
    return allowCharacters([](QChar ch) { return ch >= u'0' && ch <= u'9'; });
}

InputFilter maxLength(int maxLength)
{
    return [maxLength](const TextEditValue& oldValue, const TextEditValue& newValue) {
        if (maxLength < 0 || newValue.text.size() <= maxLength)
            return newValue;
        // A full field without a selection refuses more instead of losing its end.
        if (oldValue.text.size() == maxLength && oldValue.selectionBase == oldValue.selectionExtent)
            return oldValue;
        TextEditValue result = newValue;
        result.text = newValue.text.left(maxLength);
        result.selectionBase = std::min(newValue.selectionStart(), maxLength);
        result.selectionExtent = std::min(newValue.selectionEnd(), maxLength);
        if (newValue.isComposing() && newValue.composingStart < maxLength)
            result.composingEnd = std::min(newValue.composingEnd, maxLength);
        else
            result.composingStart = result.composingEnd = -1;
        return result;
    };
}

InputFilter upperCase()
{
    return [](const TextEditValue&, const TextEditValue& newValue) {
        TextEditValue result = newValue;
        for (QChar& ch : result.text)
            ch = ch.toUpper();
        return result;
    };
}

} // namespace orvane
