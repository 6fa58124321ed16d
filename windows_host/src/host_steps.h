// The host program's start-up and run steps, each small enough to be tried on its own.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace orvane {

// The longest text wideToUtf8 converts, in UTF-16 units; the rest is cut off.
inline constexpr size_t kMaxConvertedUnits = 32767;

std::string wideToUtf8(const wchar_t* text);

// The UTF-8 arguments of a command line after the program's own name; empty when the line
// cannot be split.
std::vector<std::string> argumentsFromCommandLine(const wchar_t* commandLine);
// The same for the process's own command line.
std::vector<std::string> commandLineArguments();

// Opens a console of our own and points stdout and stderr (and the engine's streams) at it.
void openDebugConsole();

// Console set-up at start: the parent's console when there is one, our own only under a
// debugger, otherwise none. The operations are the system's unless a caller hands others in.
struct ConsoleOperations
{
    BOOL (*attachToParent)();
    BOOL (*debuggerPresent)();
    void (*openConsole)();
};
ConsoleOperations systemConsoleOperations();
void setUpConsole(const ConsoleOperations& operations = systemConsoleOperations());

// The main thread is a single-threaded COM apartment; a failure is not fatal.
void initializeComApartment();

// Scale of a monitor's resolution against the unscaled 96 dots per inch.
double dpiScale(UINT dpi);
// A length in 96-dpi units at the given scale, truncated toward zero.
int scaleLength(int length, double scale);

// Dark or light title bar after the user's app theme; nothing when the setting cannot be read.
void applyWindowTheme(HWND window);

// Translates and dispatches until the quit message; returns the exit code for a normal end.
int runMessageLoop();

} // namespace orvane
