#pragma once

// Pieces the cheque form and the cheque edit page share: the digit fields that turn Persian
// digits into Latin ones as they are typed, a captioned field with its error line, and the due
// date picker's range.

#include "platform/time/clock.h"

#include <QCoro/QCoroTask>
#include <QDate>

#include <optional>

class QLabel;
class QLineEdit;
class QWidget;

namespace orvane {

// Left to right in the right-to-left page, for digits.
QLineEdit* chequeDigitsField(const QString& key, QWidget* parent);
// The cheque number keeps what is typed, with Latin digits.
void followChequeNumberRule(QLineEdit* field);
// Latin digits only, at most 16; answers the "n/16" counter it keeps up to date.
QLabel* followSayadRule(QLineEdit* field, QWidget* parent);
// The caption above the field, then the error line (or helper) and an optional counter.
QWidget* captionedField(const QString& caption, QWidget* field, QLabel* below, QWidget* parent,
                        QLabel* counter = nullptr);
// From 1 Farvardin two Jalali years back to 1 Farvardin five years ahead, opening on `initial`.
QCoro::Task<std::optional<QDate>> pickChequeDueDate(QWidget* anchor, Clock& clock, QDate initial);

} // namespace orvane
