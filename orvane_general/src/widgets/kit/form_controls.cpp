/*
 * Builds form controls along one path: the mobile, code and checked fields all start from
 * addCaptionedField() and add their own hints, filters or error line. Keys become object names,
 * while the style variant and the error mark are dynamic properties that a style sheet can select
 * on. The add functions append to the caller's column, so the order of calls is the order on the
 * page.
 */
#include "widgets/kit/form_controls.h"

#include "formatting/latin_digits.h"
#include "widgets/form_parts.h"
#include "widgets/text_input_filter.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>

namespace orvane {

QPushButton* keyedButton(const QString& text, const QString& key, const QString& variant,
                         QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(key);
    // An empty variant leaves the property unset, so style rules that select on a variant don't
    // match the button.
    if (!variant.isEmpty())
        button->setProperty("orvaneVariant", variant);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

QLineEdit* addCaptionedField(QBoxLayout* column, const QString& caption, const QString& key,
                             QWidget* parent, FieldDirection direction)
{
    column->addWidget(fieldCaption(caption, parent));
    QLineEdit* field = nullptr;
    if (direction == FieldDirection::leftToRight) {
        field = leftToRightField(key, parent);
    } else {
        field = new QLineEdit(parent);
        field->setObjectName(key);
    }
    // The caption is a separate label, so the field needs the name itself for a screen reader to
    // say it on focus.
    field->setAccessibleName(caption);
    column->addWidget(field);
    return field;
}

QLineEdit* addMobileField(QBoxLayout* column, const QString& caption, const QString& key,
                          QWidget* parent)
{
    QLineEdit* field = addCaptionedField(column, caption, key, parent, FieldDirection::leftToRight);
    field->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    return field;
}

QLineEdit* addCodeField(QBoxLayout* column, const QString& caption, const QString& key, int length,
                        QWidget* parent)
{
    QLineEdit* field = addCaptionedField(column, caption, key, parent, FieldDirection::leftToRight);
    field->setInputMethodHints(Qt::ImhDigitsOnly);
    // The hint above only suggests a keyboard; these filters are what hold typed or pasted text to
    // `length` digits.
    installInputFilters(field, {latinDigitsInputFormatter, digitsOnly(), maxLength(length)});
    return field;
}

QLabel* addFieldError(QBoxLayout* column, const QString& key, QWidget* parent)
{
    // AlignLeading follows the layout direction, so the message starts at the right in a
    // right-to-left window.
    QLabel* line = errorLine(parent, Qt::AlignLeading | Qt::AlignVCenter);
    line->setObjectName(key);
    column->addWidget(line);
    return line;
}

CheckedField<QLineEdit> addCheckedField(QBoxLayout* column, const QString& caption,
                                        const QString& key, const QString& errorKey,
                                        QWidget* parent)
{
    QLineEdit* field = addCaptionedField(column, caption, key, parent);
    return {field, addFieldError(column, errorKey, parent)};
}

void markFieldError(QWidget* field, bool marked)
{
    // A property never set reads as false, so unmarking a fresh field returns here without
    // restyling it.
    if (field->property("orvaneError").toBool() == marked)
        return;
    field->setProperty("orvaneError", marked);
    // Qt matches property selectors when a widget is polished, so without these two calls the new
    // value would not show.
    field->style()->unpolish(field);
    field->style()->polish(field);
}

} // namespace orvane
