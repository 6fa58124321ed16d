#include "widgets/shell_hosts.h"

#include "features/treasury/pos_recovery_host.h"
#include "widgets/command_palette.h"

namespace orvane {

const Provider<ShellHostBuilder> posRecoveryHostProvider{[](Ref& ref) {
    ProviderContainer* container = &ref.container();
    return ShellHostBuilder(
        [container](QWidget* child) -> QWidget* { return new PosRecoveryHost(*container, child); });
}};

const Provider<FlaggedShellHostBuilder> radarMonitorHostProvider{[](Ref&) {
    return FlaggedShellHostBuilder{[](QWidget* child, bool) { return child; }, {}};
}};

const Provider<ShellHostBuilder> updatePromptHostProvider{
    [](Ref&) { return ShellHostBuilder([](QWidget* child) { return child; }); }};

const Provider<CommandPaletteOpener> commandPaletteOpenerProvider{
    [](Ref&) { return CommandPaletteOpener(&showCommandPalette); }};

} // namespace orvane
