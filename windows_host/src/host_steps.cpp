#include "host_steps.h"

#include "orvane_engine.h"

#include <dwmapi.h>
#include <objbase.h>
#include <shellapi.h>

#include <cstdio>
#include <io.h>
#include <iostream>

#ifndef DWMWA_USE_IMMERSIVE_DARK_MODE
#define DWMWA_USE_IMMERSIVE_DARK_MODE 20
#endif

namespace orvane {

std::string wideToUtf8(const wchar_t* text)
{
    if (!text)
        return {};
    size_t units = 0;
    while (units < kMaxConvertedUnits && text[units] != L'\0')
        ++units;
    if (units == 0)
        return {};
    const int count = static_cast<int>(units);
    // Invalid UTF-16 (an unpaired surrogate) is refused as a whole rather than patched up.
    const int bytes = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, count, nullptr, 0,
                                          nullptr, nullptr);
    if (bytes <= 0)
        return {};
    std::string result(static_cast<size_t>(bytes), '\0');
    if (WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, count, result.data(), bytes,
                            nullptr, nullptr) == 0)
        return {};
    return result;
}

std::vector<std::string> argumentsFromCommandLine(const wchar_t* commandLine)
{
    int count = 0;
    wchar_t** parts = CommandLineToArgvW(commandLine, &count);
    if (!parts)
        return {};
    std::vector<std::string> arguments;
    for (int i = 1; i < count; ++i)
        arguments.push_back(wideToUtf8(parts[i]));
    LocalFree(parts);
    return arguments;
}

std::vector<std::string> commandLineArguments()
{
    return argumentsFromCommandLine(GetCommandLineW());
}

void openDebugConsole()
{
    if (!AllocConsole())
        return;
    FILE* unused = nullptr;
    if (freopen_s(&unused, "CONOUT$", "w", stdout) != 0)
        _dup2(_fileno(stdout), 1);
    if (freopen_s(&unused, "CONOUT$", "w", stderr) != 0)
        _dup2(_fileno(stdout), 2);
    std::ios::sync_with_stdio(true);
    OrvaneEngineResyncOutputStreams();
}

ConsoleOperations systemConsoleOperations()
{
    return {[] { return AttachConsole(ATTACH_PARENT_PROCESS); }, [] { return IsDebuggerPresent(); },
            &openDebugConsole};
}

void setUpConsole(const ConsoleOperations& operations)
{
    // Started from a shell the program writes there; a console of its own would only flash up
    // for a user who started it from the desktop, so it opens one only for a debugger.
    if (!operations.attachToParent() && operations.debuggerPresent())
        operations.openConsole();
}

void initializeComApartment()
{
    // Shell dialogs and the plug-ins need an apartment on this thread; without one they fail on
    // their own, which is no reason to refuse to start.
    (void)CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
}

double dpiScale(UINT dpi)
{
    return static_cast<double>(dpi) / 96.0;
}

int scaleLength(int length, double scale)
{
    return static_cast<int>(length * scale);
}

void applyWindowTheme(HWND window)
{
    DWORD lightTheme = 0;
    DWORD size = sizeof(lightTheme);
    if (RegGetValueW(
            HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
            L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &lightTheme, &size) != ERROR_SUCCESS)
        return;
    const BOOL dark = lightTheme == 0 ? TRUE : FALSE;
    DwmSetWindowAttribute(window, DWMWA_USE_IMMERSIVE_DARK_MODE, &dark, sizeof(dark));
}

int runMessageLoop()
{
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return 0;
}

} // namespace orvane
