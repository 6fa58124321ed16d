/*
 * Turns a cheque's status, direction and due date into Persian labels, colours and date text. The
 * due-date functions form a chain: chequeDaysUntilDue gives a signed day count, which
 * chequeDueColor and chequeRelativeDueLabel then read, with negative meaning overdue. Colours come
 * from the scheme, except amber and green, which are fixed pairs picked by its dark flag.
 */
#include "treasury/cheque_display.h"

#include "formatting/jalali_format.h"

namespace orvane {

namespace {

// A scheme may leave onSurfaceVariant unset; an invalid QColor then gives way to onSurface.
QColor neutral(const OrvaneColorScheme& scheme)
{
    return scheme.onSurfaceVariant.isValid() ? scheme.onSurfaceVariant : scheme.onSurface;
}

// The leading FF is the alpha that fromRgba reads; without it the colour would be fully
// transparent.
QColor amber(const OrvaneColorScheme& scheme)
{
    return QColor::fromRgba(scheme.dark ? 0xFFFBBF24 : 0xFFB45309);
}

} // namespace

QString chequeStatusLabel(ChequeStatus status, ChequeDirection direction)
{
    switch (status) {
    case ChequeStatus::inHand:
        return direction == ChequeDirection::payable ? QStringLiteral("صادرشده")
                                                     : QStringLiteral("در دست");
    case ChequeStatus::deposited:
        return QStringLiteral("در جریان وصول");
    case ChequeStatus::cleared:
        return QStringLiteral("وصول‌شده");
    case ChequeStatus::bounced:
        return QStringLiteral("برگشتی");
    case ChequeStatus::transferred:
        return QStringLiteral("خرج‌شده");
    case ChequeStatus::cancelled:
        return QStringLiteral("باطل‌شده");
    case ChequeStatus::unknown:
        break;
    }
    return QStringLiteral("نامشخص");
}

QString chequeDirectionLabel(ChequeDirection direction)
{
    switch (direction) {
    case ChequeDirection::receivable:
        return QStringLiteral("دریافتنی");
    case ChequeDirection::payable:
        return QStringLiteral("پرداختنی");
    case ChequeDirection::unknown:
        break;
    }
    return QStringLiteral("نامشخص");
}

QColor chequeStatusColor(const OrvaneColorScheme& scheme, ChequeStatus status)
{
    switch (status) {
    case ChequeStatus::inHand:
        return scheme.primary;
    case ChequeStatus::deposited:
        return amber(scheme);
    case ChequeStatus::cleared:
        return QColor::fromRgba(scheme.dark ? 0xFF34D399 : 0xFF065F46);
    case ChequeStatus::bounced:
        return scheme.error;
    // A cheque that was passed on or cancelled shares the neutral colour with an unknown status.
    case ChequeStatus::transferred:
    case ChequeStatus::cancelled:
    case ChequeStatus::unknown:
        break;
    }
    return neutral(scheme);
}

QColor chequeDueColor(const OrvaneColorScheme& scheme, int daysUntilDue)
{
    // The overdue test has to come first, since negative counts also satisfy the next one. So -1
    // is error, 0 and 1 are amber, and 2 is neutral.
    if (daysUntilDue < 0)
        return scheme.error;
    if (daysUntilDue <= 1)
        return amber(scheme);
    return neutral(scheme);
}

QString formatChequeDate(const QDateTime& date)
{
    // Converted to local time before the date is taken: 22:00 UTC is already 01:30 of the next day
    // at UTC+3:30.
    return formatJalali(date.toLocalTime().date());
}

// At 23:30, a cheque due at 00:30 the next day is 1 day away, although only an hour remains.
int chequeDaysUntilDue(const QDateTime& dueDate, const QDateTime& now)
{
    // Calendar days, not elapsed hours: a day of 23 or 25 hours still counts one.
    return int(now.toLocalTime().date().daysTo(dueDate.toLocalTime().date()));
}

QString chequeRelativeDueLabel(int days)
{
    switch (days) {
    case 0:
        return QStringLiteral("امروز");
    case 1:
        return QStringLiteral("فردا");
    case -1:
        return QStringLiteral("دیروز");
    default:
        break;
    }
    // Widened before the sign is flipped, because negating the smallest int overflows. The words
    // carry the direction, so -5 is written with a plain 5.
    if (days < 0)
        return QString::number(-qint64(days)) + QStringLiteral(" روز گذشته");
    return QString::number(days) + QStringLiteral(" روز دیگر");
}

} // namespace orvane
