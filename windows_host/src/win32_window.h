// A top-level window scaled for its monitor, with the user's title-bar theme, whose messages go
// to the object and whose one child window fills the client area.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

namespace orvane {

inline constexpr wchar_t kWindowClassName[] = L"RUNNER_WIN32_WINDOW";
inline constexpr int kWindowIconId = 101;

class Win32Window
{
public:
    struct Point
    {
        int32_t x;
        int32_t y;
    };
    struct Size
    {
        int32_t width;
        int32_t height;
    };

    Win32Window();
    virtual ~Win32Window();
    Win32Window(const Win32Window&) = delete;
    Win32Window& operator=(const Win32Window&) = delete;

    // Origin and size are in 96-dpi units. True when the window exists and afterCreate agreed.
    bool create(const std::wstring& title, const Point& origin, const Size& size);
    bool show();
    void destroy();
    void setQuitOnClose(bool quitOnClose) { m_quitOnClose = quitOnClose; }
    void attachChild(HWND child);
    RECT clientRect() const;
    HWND handle() const { return m_window; }

    static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wparam,
                                       LPARAM lparam) noexcept;
    // How many Win32Window objects are alive, and whether the class is registered, process-wide.
    static int32_t liveWindowCount();
    static bool classRegistered();

protected:
    virtual LRESULT handleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept;
    virtual bool afterCreate();
    virtual void beforeDestroy();

private:
    bool m_quitOnClose = false;
    HWND m_window = nullptr;
    HWND m_child = nullptr;
};

} // namespace orvane
