#pragma once

// The status machine of a cheque as the client offers it: which actions a cheque takes, and how
// the buttons and confirmations name and explain each one.

#include "treasury/models/cheque.h"

#include <QString>

#include <vector>

namespace orvane {

enum class ChequeAction { deposit, clear, bounce, transfer, cancel };

// In hand: deposit, transfer (received cheques only), cancel; deposited: clear, bounce; any
// other status: none.
std::vector<ChequeAction> chequeAvailableActions(const Cheque& cheque);

// "deposit", "clear", … as the action buttons' keys spell them.
QString chequeActionName(ChequeAction action);
// Only a deposit reads differently for an issued cheque; an unknown direction reads as received.
QString chequeActionLabel(ChequeAction action, ChequeDirection direction);
QString chequeActionDescription(ChequeAction action, ChequeDirection direction);
// Why a cheque in `status` offers nothing.
QString chequeNoActionsText(ChequeStatus status);

} // namespace orvane
