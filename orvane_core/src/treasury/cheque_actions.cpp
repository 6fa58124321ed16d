/*
 * Decides which actions a cheque's status allows and supplies the Persian texts for them. Only a
 * cheque in hand or deposited offers any; for an empty list chequeNoActionsText gives the sentence
 * to show instead. The switches have no default, so a compiler that warns about unhandled
 * enumerators points to each place a new one needs, and the return after each switch catches
 * whatever is left.
 */
#include "treasury/cheque_actions.h"

namespace orvane {

std::vector<ChequeAction> chequeAvailableActions(const Cheque& cheque)
{
    switch (cheque.status) {
    case ChequeStatus::inHand:
        // Only a received cheque can be passed on to someone else. The test names receivable, so a
        // cheque of unknown direction gets the shorter list, without transfer.
        if (cheque.direction == ChequeDirection::receivable)
            return {ChequeAction::deposit, ChequeAction::transfer, ChequeAction::cancel};
        return {ChequeAction::deposit, ChequeAction::cancel};
    case ChequeStatus::deposited:
        return {ChequeAction::clear, ChequeAction::bounce};
    case ChequeStatus::cleared:
    case ChequeStatus::bounced:
    case ChequeStatus::transferred:
    case ChequeStatus::cancelled:
    case ChequeStatus::unknown:
        break;
    }
    return {};
}

QString chequeActionName(ChequeAction action)
{
    // Indexed by the enumerator's value, so the order must match ChequeAction: transfer is 3 and
    // picks the fourth name. A new action needs its name at the same position, or the index runs
    // past the end.
    static const char* const names[] = {"deposit", "clear", "bounce", "transfer", "cancel"};
    return QLatin1String(names[int(action)]);
}

QString chequeActionLabel(ChequeAction action, ChequeDirection direction)
{
    switch (action) {
    case ChequeAction::deposit:
        return direction == ChequeDirection::payable ? QStringLiteral("ارائه به بانک")
                                                     : QStringLiteral("واگذاری به بانک");
    case ChequeAction::clear:
        return QStringLiteral("وصول");
    case ChequeAction::bounce:
        return QStringLiteral("برگشت");
    case ChequeAction::transfer:
        return QStringLiteral("خرج کردن چک");
    case ChequeAction::cancel:
        // Cancel leaves the switch to share the final return, which also gives a value outside the
        // enum a label.
        break;
    }
    return QStringLiteral("ابطال");
}

QString chequeActionDescription(ChequeAction action, ChequeDirection direction)
{
    // The texts tell the user what is posted: a deposit makes no accounting entry, while clearing
    // and bouncing do. Any change to those effects has to be repeated here.
    switch (action) {
    case ChequeAction::deposit:
        return direction == ChequeDirection::payable
                   ? QStringLiteral(
                         "این چک به‌عنوان ارائه‌شده به بانک ثبت می‌شود. سند "
                         "حسابداری‌ای صادر نمی‌شود.")
                   : QStringLiteral(
                         "این چک به‌عنوان واگذارشده به بانک ثبت می‌شود. سند "
                         "حسابداری‌ای صادر نمی‌شود.");
    case ChequeAction::clear:
        return QStringLiteral(
            "مبلغ چک در حسابی که انتخاب می‌کنید ثبت و سند حسابداری آن صادر "
            "می‌شود.");
    case ChequeAction::bounce:
        return QStringLiteral(
            "مبلغ چک به حساب چک‌های برگشتی منتقل و سند آن صادر می‌شود.");
    // The account this text asks for is the one whose debt the cheque settles, not a bank account
    // as in the text for clear.
    case ChequeAction::transfer:
        return QStringLiteral(
            "این چک به طرف حسابی دیگر واگذار می‌شود؛ حسابی که بدهی آن با "
            "این چک تسویه می‌شود را انتخاب کنید.");
    case ChequeAction::cancel:
        break;
    }
    return QStringLiteral(
        "سند دریافت این چک برگشت می‌خورد و چک باطل می‌شود. این کار قابل "
        "بازگشت نیست.");
}

QString chequeNoActionsText(ChequeStatus status)
{
    switch (status) {
    case ChequeStatus::cleared:
        return QStringLiteral(
            "این چک وصول شده و تغییر دیگری نمی‌پذیرد.");
    case ChequeStatus::bounced:
        return QStringLiteral(
            "این چک برگشت خورده و تغییر دیگری نمی‌پذیرد.");
    case ChequeStatus::transferred:
        return QStringLiteral(
            "این چک خرج شده و تغییر دیگری نمی‌پذیرد.");
    case ChequeStatus::cancelled:
        return QStringLiteral(
            "این چک باطل شده و تغییر دیگری نمی‌پذیرد.");
    // These two statuses do offer actions, so they get the same general sentence as an unknown one
    // rather than a reason.
    case ChequeStatus::inHand:
    case ChequeStatus::deposited:
    case ChequeStatus::unknown:
        break;
    }
    return QStringLiteral("برای این چک اقدامی در دسترس نیست.");
}

} // namespace orvane
