#pragma once

// Deleting one party: asks first, deletes, and when the server refuses shows its reason and
// offers to deactivate the party instead. The party list rows and the party's own page use it.
// It checks no permission of its own: the server decides.

#include "parties/models/party.h"
#include "platform/providers/providers.h"

#include <QCoro/QCoroTask>
#include <QString>

class QWidget;

namespace orvane {

struct PartyDeleteKeys
{
    static inline const QString kDialog = QStringLiteral("party-delete-dialog");
    static inline const QString kCancel = QStringLiteral("party-delete-cancel");
    static inline const QString kConfirm = QStringLiteral("party-delete-confirm");
    static inline const QString kRefused = QStringLiteral("party-delete-refused");
    static inline const QString kRefusedClose = QStringLiteral("party-delete-refused-close");
    static inline const QString kDeactivate = QStringLiteral("party-delete-refused-deactivate");
};

// True when the party was deleted. The dialogs belong to `screen`: when it goes, they close and
// the flow ends there, sending nothing more.
QCoro::Task<bool> confirmAndDeleteParty(QWidget* screen, ProviderContainer& container, Party party);

} // namespace orvane
