#include "widgets/shell_hosts.h"

#include "widgets/command_palette.h"

namespace orvane {

const Provider<FlaggedShellHostBuilder> radarMonitorHostProvider{[](Ref&) {
    return FlaggedShellHostBuilder{[](QWidget* child, bool) { return child; }, {}};
}};

const Provider<CommandPaletteOpener> commandPaletteOpenerProvider{
    [](Ref&) { return CommandPaletteOpener(&showCommandPalette); }};

} // namespace orvane
