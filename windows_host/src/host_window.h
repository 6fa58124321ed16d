// The program's window: it owns the engine's view controller, registers the plug-ins, embeds the
// engine's view and shows itself once the engine has drawn its first frame.
#pragma once

#include "engine_project.h"
#include "orvane_engine.h"
#include "win32_window.h"

namespace orvane {

class HostWindow : public Win32Window
{
public:
    explicit HostWindow(const EngineProject& project);
    ~HostWindow() override;

protected:
    LRESULT handleMessage(HWND window, UINT message, WPARAM wparam,
                          LPARAM lparam) noexcept override;
    bool afterCreate() override;
    void beforeDestroy() override;

private:
    void releaseController();

    EngineProject m_project;
    OrvaneViewControllerRef m_controller = nullptr;
};

} // namespace orvane
