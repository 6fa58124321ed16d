/*
 * Runs a user's edit through a chain of filters before the field reports it. QLineEdit calls the
 * validator, which hands text and caret to filterEdit; that compares the edit with m_shown, the
 * state before it, and writes the result back in place. The field's signals then reach remember,
 * which restores a selection the validator could not return and refreshes m_shown for the next
 * edit. The functions at the end build the individual filters.
 */
#include "widgets/text_input_filter.h"

#include <QLineEdit>
#include <QValidator>

#include <algorithm>
#include <utility>

namespace orvane {

namespace {

// QLineEdit asks its validator about every change before it reports it, and shows what the
// validator made of it instead: whoever listens to textChanged or textEdited hears the filtered
// text only. Text set by the program comes with an empty undo history, and is let through.
class FilterValidator final : public QValidator
{
public:
    FilterValidator(TextInputFilter& filter, QLineEdit& field)
        : QValidator(&filter), m_filter(filter), m_field(field)
    {
    }

    State validate(QString& input, int& pos) const override
    {
        if (m_field.isUndoAvailable())
            m_filter.filterEdit(input, pos);
        // Always acceptable: Enter and the end of editing are the page's to judge.
        return Acceptable;
    }

private:
    TextInputFilter& m_filter;
    QLineEdit& m_field;
};

} // namespace

TextInputFilter::TextInputFilter(QLineEdit* field, std::vector<InputFilter> filters)
    : QObject(field), m_field(field), m_filters(std::move(filters)), m_shown(valueOf(*field))
{
    // The field does not take ownership of a validator, so it hangs on this object, itself a child
    // of the field. A field has one validator: setting another later takes these filters out of
    // play.
    field->setValidator(new FilterValidator(*this, *field));
    connect(field, &QLineEdit::textChanged, this, &TextInputFilter::remember);
    connect(field, &QLineEdit::cursorPositionChanged, this, &TextInputFilter::remember);
    connect(field, &QLineEdit::selectionChanged, this, &TextInputFilter::remember);
}

TextEditValue TextInputFilter::valueOf(const QLineEdit& field)
{
    const int caret = field.cursorPosition();
    TextEditValue value = TextEditValue::collapsed(field.text(), caret);
    if (field.hasSelectedText()) {
        // A selection dragged back from 5 to 2 has start 2, end 5 and the caret at 2, giving base
        // 5 and extent 2.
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
    // setText clears the undo history and the selection, so it is skipped when the text already
    // matches.
    if (field.text() != value.text)
        field.setText(value.text);
    const int length = int(value.text.size());
    if (value.selectionBase < 0 || value.selectionExtent < 0) {
        field.setCursorPosition(length);
        return;
    }
    const int base = std::clamp(value.selectionBase, 0, length);
    const int extent = std::clamp(value.selectionExtent, 0, length);
    // A negative length selects backwards: base 5 and extent 2 give -3, which leaves the caret at
    // 2.
    if (base == extent)
        field.setCursorPosition(extent);
    else
        field.setSelection(base, extent - base);
}

TextEditValue TextInputFilter::apply(const TextEditValue& oldValue,
                                     const TextEditValue& newValue) const
{
    TextEditValue value = newValue;
    // Each filter sees the same old value but the previous filter's result, so order matters.
    // Pasting "a1b2c3" into an empty field gives "123" with digitsOnly before maxLength(3), but
    // "1" the other way round.
    for (const InputFilter& filter : m_filters)
        value = filter(oldValue, value);
    return value;
}

void TextInputFilter::filterEdit(QString& text, int& caret) const
{
    const TextEditValue typed = TextEditValue::collapsed(text, caret);
    const TextEditValue result = apply(m_shown, typed);
    if (result == typed)
        return;
    text = result.text;
    const int length = int(text.size());
    caret = result.selectionExtent < 0 ? length : std::clamp(result.selectionExtent, 0, length);
    // A validator gives the field only a caret: a selection (an edit refused over one) comes back
    // as the field reports the text.
    if (result.selectionBase >= 0 && result.selectionBase != result.selectionExtent)
        m_selectionToShow = result;
}

void TextInputFilter::remember()
{
    // The pending selection is emptied before show runs, because selecting text emits signals that
    // call remember again; the nested call then finds nothing to restore.
    if (m_selectionToShow && m_selectionToShow->text == m_field->text()) {
        const TextEditValue selection = *std::exchange(m_selectionToShow, std::nullopt);
        show(*m_field, selection);
    }
    // A pending selection whose text is not what the field shows belongs to no current edit and is
    // dropped.
    m_selectionToShow.reset();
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
        // For digits in "1a2b", keptBefore is 0, 1, 1, 2, 2, so a caret at 3, after the "2", moves
        // to 2. Negative offsets mean unset and stay as they are.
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
    // An explicit range, since QChar::isDigit would also accept the decimal digits of other
    // scripts.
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
        // With a limit of 4, pasting "abc" over the selected "23" of "1234" makes "1abc4", which
        // is cut to "1abc" with the caret at 4.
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
        // QChar::toUpper maps one unit to one, so "ß" stays as it is; QString::toUpper would make
        // it "SS" and shift the offsets after it.
        for (QChar& ch : result.text)
            ch = ch.toUpper();
        return result;
    };
}

} // namespace orvane
