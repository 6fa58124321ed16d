/*
 * Builds a number field, a row that joins a field to its unit, and a description box that sets its
 * own height. The box recounts its wrapped lines after a text change and after a resize, since
 * both can alter the count.
 */
#include "features/catalog/product_fields.h"

#include "widgets/form_parts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextLayout>

#include <algorithm>

namespace orvane {

QLineEdit* productNumberField(const QString& key, QWidget* parent)
{
    QLineEdit* field = leftToRightField(key, parent);
    field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    return field;
}

QWidget* fieldWithSuffix(QLineEdit* field, const QString& suffix, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    // The layout moves the field under row, so callers may pass one without a parent.
    layout->addWidget(field, 1);
    auto* unit = new QLabel(suffix, row);
    unit->setProperty("orvaneTone", QStringLiteral("variant"));
    layout->addWidget(unit);
    return row;
}

ProductDescriptionField::ProductDescriptionField(const QString& key, bool compact, QWidget* parent)
    : QPlainTextEdit(parent), m_minLines(compact ? 1 : 3)
{
    setObjectName(key);
    setAccessibleName(kLabel);
    setTabChangesFocus(true);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        const QString text = toPlainText();
        if (text.size() > kMaxLength) {
            // Without the blocker, setPlainText() would emit textChanged and enter this handler
            // again. It ends with this block.
            const QSignalBlocker quiet(this);
            setPlainText(text.left(kMaxLength));
            moveCursor(QTextCursor::End);
        }
        fitHeight();
    });
    fitHeight();
}

void ProductDescriptionField::resizeEvent(QResizeEvent* event)
{
    QPlainTextEdit::resizeEvent(event);
    fitHeight(); // a narrower field wraps into more lines
}

void ProductDescriptionField::fitHeight()
{
    int lines = 0;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next())
        lines += block.layout() ? std::max(1, block.layout()->lineCount()) : 1;
    // With a minimum of three, one line gives 3 and eight lines give 6, after which the text
    // scrolls.
    lines = std::clamp(lines, m_minLines, kMaxLines);
    const QMargins margins = contentsMargins();
    const int height = fontMetrics().lineSpacing() * lines + int(document()->documentMargin() * 2) +
                       margins.top() + margins.bottom() + 4;
    // A new height causes another resizeEvent(), which calls back here; the comparison ends that
    // round trip.
    if (height != this->height())
        setFixedHeight(height);
}

} // namespace orvane
