#pragma once

// Taking a card payment for an invoice on a paired terminal from any device of the business:
// the terminal is chosen, the request created and followed in a sheet until it ends or the user
// leaves. The server records the receipt; this device only asks and watches.

#include "platform/providers/providers.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>
#include <vector>

class QWidget;

namespace orvane {

struct Invoice;
struct PosTerminal;

// The terminal a payment went to last, offered again when several are online.
inline const QString kPosLastTerminalKey = QStringLiteral("pos_remote.last_terminal");

inline QString posChooseKey(const QString& terminalId)
{
    return QStringLiteral("pos-choose-") + terminalId;
}

// A sheet with one row per online terminal, in list order; the id of the one tapped, nothing
// when it is closed without a choice.
QCoro::Task<std::optional<QString>> chooseTerminal(QWidget* context,
                                                   std::vector<PosTerminal> online);

// True only when the payment was made and the sheet closed itself; false in every other case (no
// terminal chosen, the sheet closed by the user, a failure, the screen gone).
QCoro::Task<bool> startPosPayment(QWidget* context, ProviderContainer& ref, Invoice invoice);

} // namespace orvane
