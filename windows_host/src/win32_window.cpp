/*
 * Wraps a native window in an object. create() registers the shared window class if needed and
 * passes the object to CreateWindowExW; windowProc stores that pointer in the window on
 * WM_NCCREATE and from then on hands messages to the virtual handleMessage. Subclasses hook in
 * through afterCreate and beforeDestroy. A process-wide count of live objects decides when the
 * class is unregistered: only at zero. The count and the flag are plain globals, so windows are to
 * be made and destroyed on one thread.
 */
#include "win32_window.h"

#include "host_steps.h"
#include "orvane_engine.h"

namespace orvane {

namespace {

int32_t g_liveWindowCount = 0;

struct WindowClass
{
    bool registered = false;
};

// Made on first use and kept for the life of the process.
WindowClass& windowClass()
{
    static WindowClass* instance = new WindowClass;
    return *instance;
}

void registerWindowClass()
{
    WNDCLASSW windowClassInfo{};
    windowClassInfo.style = CS_HREDRAW | CS_VREDRAW;
    windowClassInfo.lpfnWndProc = &Win32Window::windowProc;
    windowClassInfo.cbClsExtra = 0;
    windowClassInfo.cbWndExtra = 0;
    windowClassInfo.hInstance = GetModuleHandleW(nullptr);
    windowClassInfo.hIcon = LoadIconW(windowClassInfo.hInstance, MAKEINTRESOURCEW(kWindowIconId));
    windowClassInfo.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    // Without a brush the default procedure leaves the client area unerased; the child is expected
    // to cover it.
    windowClassInfo.hbrBackground = nullptr;
    windowClassInfo.lpszMenuName = nullptr;
    windowClassInfo.lpszClassName = kWindowClassName;
    // A failure shows as the window that cannot be created.
    RegisterClassW(&windowClassInfo);
    windowClass().registered = true;
}

void unregisterWindowClass()
{
    UnregisterClassW(kWindowClassName, GetModuleHandleW(nullptr));
    windowClass().registered = false;
}

// Scales the title bar and borders with the monitor on systems that need asking.
void enableNonClientDpiScaling(HWND window)
{
    HMODULE user32 = LoadLibraryA("User32.dll");
    if (!user32)
        return;
    using EnableNonClientDpiScaling = BOOL(WINAPI*)(HWND);
    auto enable = reinterpret_cast<EnableNonClientDpiScaling>(
        reinterpret_cast<void*>(GetProcAddress(user32, "EnableNonClientDpiScaling")));
    if (enable)
        enable(window);
    FreeLibrary(user32);
}

} // namespace

Win32Window::Win32Window()
{
    ++g_liveWindowCount;
}

Win32Window::~Win32Window()
{
    // Counted down before destroy(), which unregisters the class only when it reads zero.
    --g_liveWindowCount;
    destroy();
}

int32_t Win32Window::liveWindowCount()
{
    return g_liveWindowCount;
}

bool Win32Window::classRegistered()
{
    return windowClass().registered;
}

bool Win32Window::create(const std::wstring& title, const Point& origin, const Size& size)
{
    destroy();
    if (!windowClass().registered)
        registerWindowClass();

    const POINT target{static_cast<LONG>(origin.x), static_cast<LONG>(origin.y)};
    HMONITOR monitor = MonitorFromPoint(target, MONITOR_DEFAULTTONEAREST);
    // At 144 dpi the scale is 1.5, so an origin of 10 becomes 15 and a width of 1280 becomes 1920.
    const double scale = dpiScale(OrvaneEngineMonitorDpi(monitor));

    HWND window = CreateWindowExW(0, kWindowClassName, title.c_str(), WS_OVERLAPPEDWINDOW,
                                  scaleLength(origin.x, scale), scaleLength(origin.y, scale),
                                  scaleLength(size.width, scale), scaleLength(size.height, scale),
                                  nullptr, nullptr, GetModuleHandleW(nullptr), this);
    if (!window)
        return false;
    applyWindowTheme(window);
    // A refusal leaves the window in place; it goes with the next destroy() or with the object.
    return afterCreate();
}

bool Win32Window::show()
{
    // ShowWindow reports whether the window was visible before, so the first show returns false.
    return ShowWindow(m_window, SW_SHOWNORMAL) != 0;
}

void Win32Window::destroy()
{
    // Runs again from WM_DESTROY below, so an override must bear repeated calls, also without a
    // window.
    beforeDestroy();
    if (m_window) {
        DestroyWindow(m_window);
        m_window = nullptr;
    }
    // Repeated after DestroyWindow, as Windows refuses to unregister a class that still has a
    // window.
    if (g_liveWindowCount == 0)
        unregisterWindowClass();
}

void Win32Window::attachChild(HWND child)
{
    m_child = child;
    SetParent(child, m_window);
    const RECT frame = clientRect();
    MoveWindow(child, frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top,
               TRUE);
    SetFocus(child);
}

RECT Win32Window::clientRect() const
{
    RECT frame{};
    GetClientRect(m_window, &frame);
    return frame;
}

LRESULT CALLBACK Win32Window::windowProc(HWND window, UINT message, WPARAM wparam,
                                         LPARAM lparam) noexcept
{
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lparam);
        auto* self = static_cast<Win32Window*>(create->lpCreateParams);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        enableNonClientDpiScaling(window);
        // Set here because CreateWindowExW sends further messages before it returns, and their
        // handlers may need the handle.
        self->m_window = window;
        return DefWindowProcW(window, message, wparam, lparam);
    }
    // Messages before WM_NCCREATE have no object yet.
    if (auto* self = reinterpret_cast<Win32Window*>(GetWindowLongPtrW(window, GWLP_USERDATA)))
        return self->handleMessage(window, message, wparam, lparam);
    return DefWindowProcW(window, message, wparam, lparam);
}

LRESULT Win32Window::handleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept
{
    switch (message) {
    case WM_DESTROY:
        m_window = nullptr;
        beforeDestroy();
        if (g_liveWindowCount == 0)
            unregisterWindowClass();
        if (m_quitOnClose)
            PostQuitMessage(0);
        return 0;
    // Moving to the suggested rectangle sends WM_SIZE, which refits the child. A suggestion of
    // 40,30,940,630 gives a window at 40,30 of 900 by 600.
    case WM_DPICHANGED: {
        const auto* suggested = reinterpret_cast<const RECT*>(lparam);
        SetWindowPos(window, nullptr, suggested->left, suggested->top,
                     suggested->right - suggested->left, suggested->bottom - suggested->top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    }
    case WM_SIZE:
        // Sizes also arrive while the window is being created, before a child is attached.
        if (m_child) {
            const RECT frame = clientRect();
            MoveWindow(m_child, frame.left, frame.top, frame.right - frame.left,
                       frame.bottom - frame.top, TRUE);
        }
        return 0;
    case WM_ACTIVATE:
        if (m_child)
            SetFocus(m_child);
        return 0;
    case WM_DWMCOLORIZATIONCOLORCHANGED:
        applyWindowTheme(window);
        return 0;
    default:
        return DefWindowProcW(window, message, wparam, lparam);
    }
}

bool Win32Window::afterCreate()
{
    return true;
}

void Win32Window::beforeDestroy() {}

} // namespace orvane
