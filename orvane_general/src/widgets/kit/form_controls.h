#pragma once

// The small controls the sign-in, account and setup forms are built from: a keyed button of a
// style variant, a field under its caption, and the error line under a field.

#include "widgets/form_parts.h"

#include <QString>

class QBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace orvane {

// Numbers, codes and passwords run left to right inside the right-to-left window.
enum class FieldDirection {
    page,
    leftToRight,
};

// A button keyed `key` in the style `variant` ("text", "outlined"…; empty for the filled one),
// pointed at with the hand.
QPushButton* keyedButton(const QString& text, const QString& key, const QString& variant,
                         QWidget* parent);

// Adds `caption` and under it a field keyed `key`, which assistive technology reads by the caption.
QLineEdit* addCaptionedField(QBoxLayout* column, const QString& caption, const QString& key,
                             QWidget* parent, FieldDirection direction = FieldDirection::page);

// A mobile number's field under its caption: left to right, with the dialling keyboard.
QLineEdit* addMobileField(QBoxLayout* column, const QString& caption, const QString& key,
                          QWidget* parent);

// A one-time code's field under its caption: at most `length` digits, any script's digits
// entered as Latin ones.
QLineEdit* addCodeField(QBoxLayout* column, const QString& caption, const QString& key, int length,
                        QWidget* parent);

// Adds an error line keyed `key` at the leading edge, empty until a check fails.
QLabel* addFieldError(QBoxLayout* column, const QString& key, QWidget* parent);

// Draws `field` in the error colours while `marked`; polished again only when that changes.
void markFieldError(QWidget* field, bool marked);

// A field and the error line under it, kept and shown together.
template<typename Field> struct CheckedField
{
    Field* field = nullptr;
    QLabel* error = nullptr;

    // Shows `message` on the line, or hides it when empty; the field stays as it is.
    void showError(const QString& message) const { setErrorText(error, message); }
    // As showError, and the field is drawn in the error colours while the message stands.
    void showMarkedError(const QString& message) const
    {
        showError(message);
        markFieldError(field, !message.isEmpty());
    }
};

// A text field under its caption (see addCaptionedField) and its error line keyed `errorKey`.
CheckedField<QLineEdit> addCheckedField(QBoxLayout* column, const QString& caption,
                                        const QString& key, const QString& errorKey,
                                        QWidget* parent);

} // namespace orvane
