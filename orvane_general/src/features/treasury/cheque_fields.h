#pragma once

// Pieces the cheque form and the cheque edit page share: the digit fields that turn Persian
// digits into Latin ones as they are typed, a captioned field with its error line, and the due
// date's button and its picker's range.

#include "platform/providers/providers.h"
#include "platform/time/clock.h"
#include "treasury/models/cheque.h"

#include <QCoro/QCoroTask>
#include <QDate>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace orvane {

// A cheque as the cheque's pages read it: whether it is being read, the message of a failed
// read, and the cheque once read.
struct ChequeRead
{
    bool loading = false;
    std::optional<QString> error;
    std::optional<Cheque> cheque;

    // Reads cheque `id` for `page` (a failure keeps the cheque read before); `changed` redraws the
    // page as the read starts and ends.
    QCoro::Task<> read(QObject* page, ProviderContainer& container, qint64 id,
                       std::function<void()> changed);
};

// Left to right in the right-to-left page, for digits.
QLineEdit* chequeDigitsField(const QString& key, QWidget* parent);
// The cheque number keeps what is typed, with Latin digits.
void followChequeNumberRule(QLineEdit* field);
// Latin digits only, at most 16; answers the "n/16" counter it keeps up to date.
QLabel* followSayadRule(QLineEdit* field, QWidget* parent);
// The caption above the field, then the error line (or helper) and an optional counter.
QWidget* captionedField(const QString& caption, QWidget* field, QLabel* below, QWidget* parent,
                        QLabel* counter = nullptr);
// The due date's button, which opens the picker through `pick`.
QPushButton* chequeDueButton(const QString& key, std::function<void()> pick, QWidget* parent);
// From 1 Farvardin two Jalali years back to 1 Farvardin five years ahead, opening on `initial`.
QCoro::Task<std::optional<QDate>> pickChequeDueDate(QWidget* anchor, Clock& clock, QDate initial);

} // namespace orvane
