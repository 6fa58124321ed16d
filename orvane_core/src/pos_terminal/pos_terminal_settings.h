#pragma once

#include "platform/providers/providers.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

namespace orvane {

class PreferencesStore;

// Terminal mode as this device keeps it.
struct PosTerminalSettings
{
    bool enabled = false;
    // Where card receipts go.
    std::optional<qint64> treasuryAccountId;
    // The user said no to the home card offering terminal mode.
    bool promptDismissed = false;

    friend bool operator==(const PosTerminalSettings&, const PosTerminalSettings&) = default;
};

// The terminal-mode settings in the device's preferences store.
class PosTerminalSettingsController : public Notifier<PosTerminalSettings>
{
public:
    static inline const QString kEnabledKey = QStringLiteral("pos_terminal.enabled");
    static inline const QString kAccountKey = QStringLiteral("pos_terminal.treasury_account_id");
    static inline const QString kPromptDismissedKey =
        QStringLiteral("pos_terminal.prompt_dismissed");

    // A value of the wrong type reads as absent, so terminal mode stays off rather than the
    // home page failing.
    PosTerminalSettings build(Ref& ref) override;

    // Switching it off also puts the offer away for good. The state follows once the store has
    // the values; a failed save passes on and leaves the state as it was.
    QCoro::Task<> setEnabled(bool value);
    QCoro::Task<> setAccount(qint64 id);
    // The offer goes at once, before the store has the flag: the user asked for it to go.
    QCoro::Task<> dismissPrompt();

    // False when absent; true when what is stored is not a boolean: an offer the user may have
    // put away stays away.
    static bool readPromptDismissed(const PreferencesStore& store);
};

} // namespace orvane
