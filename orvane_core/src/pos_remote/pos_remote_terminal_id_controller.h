#pragma once

#include "platform/providers/providers.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

namespace orvane {

// This device's own terminal id, as pairing stored it; nothing when absent or unreadable.
class PosRemoteTerminalIdController : public Notifier<std::optional<QString>>
{
public:
    static inline const QString kKey = QStringLiteral("pos_remote.terminal_id");

    std::optional<QString> build(Ref& ref) override;

    // Nothing removes the key; a text is stored. The state follows once the store has it.
    QCoro::Task<> set(std::optional<QString> id);
};

} // namespace orvane
