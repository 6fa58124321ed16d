/*
 * Provides the command palette's opener as a plain wrapper around showCommandPalette.
 */
#include "widgets/shell_hosts.h"

#include "widgets/command_palette.h"

namespace orvane {

const Provider<CommandPaletteOpener> commandPaletteOpenerProvider{
    [](Ref&) { return CommandPaletteOpener(&showCommandPalette); }};

} // namespace orvane
