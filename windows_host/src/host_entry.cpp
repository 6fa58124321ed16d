// The program entry: console, COM, the engine project, the window and the message loop.
#include "engine_project.h"
#include "host_steps.h"
#include "host_window.h"

#include <objbase.h>
#include <windows.h>

int APIENTRY wWinMain(HINSTANCE, HINSTANCE, wchar_t*, int)
{
    orvane::setUpConsole();
    orvane::initializeComApartment();

    orvane::EngineProject project(L"data");
    project.setEntrypointArguments(orvane::commandLineArguments());

    orvane::HostWindow window(project);
    if (!window.create(L"orvane_general", {10, 10}, {1280, 720}))
        return 1;
    window.setQuitOnClose(true);

    const int exitCode = orvane::runMessageLoop();
    CoUninitialize();
    return exitCode;
}
