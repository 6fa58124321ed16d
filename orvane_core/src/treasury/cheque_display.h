#pragma once

// How every screen names a cheque's status and direction, colours them and writes its due date.

#include "theme/orvane_colors.h"
#include "treasury/models/cheque.h"

#include <QColor>
#include <QDateTime>
#include <QString>

namespace orvane {

// A payable cheque in hand reads "صادرشده"; every other pair its status's own label.
QString chequeStatusLabel(ChequeStatus status,
                          ChequeDirection direction = ChequeDirection::receivable);
QString chequeDirectionLabel(ChequeDirection direction);

// The status colour in that scheme (light or dark).
QColor chequeStatusColor(const OrvaneColorScheme& scheme, ChequeStatus status);
// Overdue: error; due today or tomorrow: the amber of a deposited cheque; later: neutral.
QColor chequeDueColor(const OrvaneColorScheme& scheme, int daysUntilDue);

// The Jalali date of the moment's local day, "1403/01/01", Latin digits.
QString formatChequeDate(const QDateTime& date);
// Whole days from now's local day to the due date's local day: negative once it has passed.
// The time of day and daylight saving never change the count.
int chequeDaysUntilDue(const QDateTime& dueDate, const QDateTime& now);
// "امروز", "فردا", "دیروز", "12 روز دیگر", "5 روز گذشته".
QString chequeRelativeDueLabel(int days);

} // namespace orvane
