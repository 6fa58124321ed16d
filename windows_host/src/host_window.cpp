/*
 * Joins a top-level window to the engine. Once the base class has made the window, a view
 * controller is created to fit its client area, plug-ins are registered, the view is embedded and
 * a first frame is requested, whose callback shows the window. Until the controller is released,
 * messages go to the engine first and reach the base class only if unclaimed.
 */
#include "host_window.h"

#include "platform_plugins.h"

#include <utility>

namespace orvane {

HostWindow::HostWindow(const EngineProject& project) : m_project(project) {}

HostWindow::~HostWindow()
{
    // The base destructor can no longer reach the override of beforeDestroy, so the controller is
    // released here.
    releaseController();
}

void HostWindow::releaseController()
{
    // Cleared first: destroying the controller sends messages back to this window.
    if (OrvaneViewControllerRef controller = std::exchange(m_controller, nullptr))
        OrvaneViewControllerDestroy(controller);
}

bool HostWindow::afterCreate()
{
    if (!Win32Window::afterCreate())
        return false;
    const RECT frame = clientRect();
    const EngineProject::EngineView project(m_project);
    OrvaneViewControllerRef previous = std::exchange(
        m_controller, OrvaneViewControllerCreate(frame.right - frame.left, frame.bottom - frame.top,
                                                 project.get()));
    if (previous)
        OrvaneViewControllerDestroy(previous);
    if (!m_controller)
        return false;
    OrvaneEngineRef engine = OrvaneViewControllerGetEngine(m_controller);
    OrvaneViewRef view = OrvaneViewControllerGetView(m_controller);
    // The controller stays in m_controller on failure and is released with the window.
    if (!engine || !view)
        return false;
    registerPlatformPlugins(engine);
    attachChild(OrvaneViewGetNativeWindow(view));
    // Hidden until there is something to see: no empty frame flashes up.
    OrvaneEngineSetNextFrameCallback(
        engine, [](void* self) { static_cast<HostWindow*>(self)->show(); }, this);
    // The callback must be set before this, or the first frame could pass without showing the
    // window.
    OrvaneViewControllerForceRedraw(m_controller);
    return true;
}

LRESULT HostWindow::handleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept
{
    if (m_controller) {
        LRESULT result = 0;
        if (OrvaneViewControllerHandleTopLevelMessage(m_controller, window, message, wparam, lparam,
                                                      &result))
            return result;
    }
    if (message == WM_FONTCHANGE && m_controller)
        OrvaneEngineReloadSystemFonts(OrvaneViewControllerGetEngine(m_controller));
    return Win32Window::handleMessage(window, message, wparam, lparam);
}

void HostWindow::beforeDestroy()
{
    releaseController();
}

} // namespace orvane
