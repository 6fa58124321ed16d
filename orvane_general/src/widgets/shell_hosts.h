#pragma once

// What the shell wraps around its layout and its pages, and how it opens the command palette.
// Each is an entry of its own so that the area owning a wrapper fills it in without touching
// the shell; until then a wrapper shows its child unchanged.

#include "platform/providers/provider_entries.h"

#include <QCoro/QCoroTask>

#include <functional>

class QWidget;

namespace orvane {

// Wraps `child` and returns the wrapper (or the child itself); the wrapper owns the child.
using ShellHostBuilder = std::function<QWidget*(QWidget* child)>;

// A wrapper that also follows a flag: built with the flag, then told each change of it.
struct FlaggedShellHostBuilder
{
    std::function<QWidget*(QWidget* child, bool flag)> build;
    // May be empty when the wrapper has nothing to do on a change.
    std::function<void(QWidget* host, bool flag)> update;
};

// Outermost around the whole shell. The composition root (app/feature_entries.cpp) fills it with
// the card-terminal service's host that, the first time the terminal mode turns active, recovers
// card payments left unrecorded and tells the outcome in snack bars.
extern const Provider<ShellHostBuilder> posRecoveryHostProvider;

// Around the shell's layout, with the answer to "pricing.manage". The price radar fills it with
// the host that starts this device's price monitor while the flag is on and stops it when off.
extern const Provider<FlaggedShellHostBuilder> radarMonitorHostProvider;

// Outermost around the banners and the page. The composition root fills it with the account
// services' host that opens the what's-new and update dialogs, one at a time.
extern const Provider<ShellHostBuilder> updatePromptHostProvider;

// Opens the command palette over the window of `anchor`; completes when it closes.
using CommandPaletteOpener = std::function<QCoro::Task<>(QWidget* anchor, ProviderContainer&)>;
extern const Provider<CommandPaletteOpener> commandPaletteOpenerProvider;

} // namespace orvane
