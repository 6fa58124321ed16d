// Stands in for the system's dwmapi.dll under Wine (loaded in its place by a DLL override) and
// records every window attribute the program sets.
#include "test_log.h"

#include <windows.h>

#include <string>

extern "C" HRESULT WINAPI DwmSetWindowAttribute(HWND window, DWORD attribute, LPCVOID value,
                                                DWORD size)
{
    std::string line =
        "dwm-attribute " + std::to_string(attribute) + " size=" + std::to_string(size);
    if (value && size == sizeof(DWORD))
        line += " value=" + std::to_string(*static_cast<const DWORD*>(value));
    char className[64] = {};
    GetClassNameA(window, className, sizeof(className));
    line += std::string(" class=") + className;
    orvane::testing::logLine(line);
    return S_OK;
}
