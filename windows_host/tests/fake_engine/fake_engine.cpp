// A stand-in for the engine library, for running the host program under Wine. It records what
// the host hands it, shows a child window as its view and, once the host has shown the window,
// probes the window's handling of messages and closes it. Steered by environment variables:
//   ORVANE_TEST_LOG      file the records go to (test_log.cpp)
//   ORVANE_FAKE_DPI      what the monitor resolution query answers (default 96)
//   ORVANE_FAKE_MISSING  "controller", "engine" or "view": that part of a controller is missing
//   ORVANE_FAKE_PROBES   "0": close the window at once after the first frame, without probes
#include "orvane_engine.h"
#include "test_log.h"

#include <objbase.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

// One engine's state. The registrars are held by pointer, so the addresses handed to plug-ins stay
// valid when the vector grows.
struct OrvaneEngine
{
    OrvaneFrameCallback frameCallback = nullptr;
    void* frameUserData = nullptr;
    std::vector<std::unique_ptr<OrvanePluginRegistrar>> registrars;
};
struct OrvaneView
{
    HWND window = nullptr;
};
// Remembers the plug-in it was made for, so a channel record can name it.
struct OrvaneMessenger
{
    std::string pluginName;
};
struct OrvanePluginRegistrar
{
    OrvaneMessenger messenger;
};
// Owns both parts. Either pointer is null when ORVANE_FAKE_MISSING names that part.
struct OrvaneViewController
{
    std::unique_ptr<OrvaneEngine> engine;
    std::unique_ptr<OrvaneView> view;
};

namespace {

using orvane::testing::hex;
using orvane::testing::logLine;
using orvane::testing::wideToHexUtf8;

// Both are posted, not sent, so they wait until the host's message loop runs, after its window
// set-up has returned.
constexpr UINT kDrawFrame = WM_APP + 1;
constexpr UINT kRunProbes = WM_APP + 2;
// Sent to the top-level window: the engine claims it and answers kClaimedResult.
constexpr UINT kClaimedMessage = WM_APP + 7;
constexpr LRESULT kClaimedResult = 4242;

// The controller created last; the view procedure and the probes find their state through it.
OrvaneViewController* g_controller = nullptr;

// Gives an empty string for a variable that is unset, empty or longer than 63 characters. Each
// character is cut to one byte, so only ASCII values come through intact.
std::string environment(const wchar_t* name)
{
    wchar_t value[64];
    const DWORD length = GetEnvironmentVariableW(name, value, 64);
    if (length == 0 || length >= 64)
        return {};
    std::string narrow;
    for (DWORD i = 0; i < length; ++i)
        narrow += static_cast<char>(value[i]);
    return narrow;
}

// Writes left, top, width and height: the corners 100,50 and 1100,750 become "100,50,1000,700".
std::string rectText(const RECT& r)
{
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," +
           std::to_string(r.right - r.left) + "," + std::to_string(r.bottom - r.top);
}

// Climbs from the view to its outermost window, which is the host's once the view has been
// embedded. Null without a controller or view.
HWND topLevel()
{
    return g_controller && g_controller->view ? GetAncestor(g_controller->view->window, GA_ROOT)
                                              : nullptr;
}

std::string sizeText(HWND window)
{
    RECT r{};
    GetClientRect(window, &r);
    return std::to_string(r.right - r.left) + "x" + std::to_string(r.bottom - r.top);
}

// Needs a controller with a view, as both are used unchecked. Yes-or-no facts are written as 1 or
// 0.
void logWindow()
{
    HWND root = topLevel();
    HWND view = g_controller->view->window;
    RECT frame{};
    GetWindowRect(root, &frame);
    wchar_t title[128] = {};
    GetWindowTextW(root, title, 128);
    wchar_t className[128] = {};
    GetClassNameW(root, className, 128);
    logLine("shown visible=" + std::to_string(IsWindowVisible(root) ? 1 : 0) +
            " rect=" + rectText(frame) + " title=" + wideToHexUtf8(title) +
            " class=" + wideToHexUtf8(className) +
            " class-style=" + std::to_string(GetClassLongPtrW(root, GCL_STYLE)) + " icon=" +
            std::to_string(GetClassLongPtrW(root, GCLP_HICON) != 0 ? 1 : 0) + " style-overlapped=" +
            std::to_string((GetWindowLongW(root, GWL_STYLE) & WS_OVERLAPPEDWINDOW) ==
                                   WS_OVERLAPPEDWINDOW
                               ? 1
                               : 0) +
            " view-parent-is-root=" + std::to_string(GetParent(view) == root ? 1 : 0) +
            " view=" + sizeText(view) + " client=" + sizeText(root) +
            " focus-on-view=" + std::to_string(GetFocus() == view ? 1 : 0));
}

// Sends each message directly, so the host has finished with it before the next record is written.
// The records therefore stand in the order of the probes.
void runProbes()
{
    HWND root = topLevel();
    HWND view = g_controller->view->window;
    // Should lead to two records, "engine-saw font-change" and then "reload-fonts", because the
    // host offers the message to the engine before acting on it.
    SendMessageW(root, WM_FONTCHANGE, 0, 0);
    // A result of 4242 shows that the host returned the engine's answer unchanged.
    logLine("claimed-result " + std::to_string(SendMessageW(root, kClaimedMessage, 0, 0)));

    // 800 by 600 is the outer size; the client area is smaller. SetWindowPos delivers WM_SIZE
    // before it returns, so the view should already match the client area when measured.
    SetWindowPos(root, nullptr, 0, 0, 800, 600, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    logLine("after-resize view=" + sizeText(view) + " client=" + sizeText(root));

    // A host that takes the suggestion ends at 100,50 with a size of 1000 by 700.
    RECT suggested{100, 50, 1100, 750};
    SendMessageW(root, WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested));
    RECT frame{};
    GetWindowRect(root, &frame);
    logLine("after-dpi-change rect=" + rectText(frame) + " view=" + sizeText(view) +
            " client=" + sizeText(root));

    // Written first as a marker: a title-bar attribute recorded after it comes from this message
    // and not from window creation.
    logLine("colorization-changed");
    SendMessageW(root, WM_DWMCOLORIZATIONCOLORCHANGED, 0, 0);
}

LRESULT CALLBACK viewProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
    case kDrawFrame:
        // The frame is drawn off screen, as an engine renders whether or not it is visible.
        if (g_controller && g_controller->engine) {
            OrvaneEngine& engine = *g_controller->engine;
            logLine("frame-drawn visible=" + std::to_string(IsWindowVisible(topLevel()) ? 1 : 0));
            // Taken out before the call, so it runs once and the callback may set a new one. The
            // probes are posted after the window's state is recorded, so they cannot disturb that
            // record.
            if (OrvaneFrameCallback callback = engine.frameCallback) {
                engine.frameCallback = nullptr;
                callback(engine.frameUserData);
                logWindow();
                PostMessageW(window, kRunProbes, 0, 0);
            }
        }
        return 0;
    case kRunProbes:
        if (environment(L"ORVANE_FAKE_PROBES") != "0")
            runProbes();
        logLine("closing");
        // Posted, so the view's own procedure has returned before closing tears the view down.
        PostMessageW(topLevel(), WM_CLOSE, 0, 0);
        return 0;
    case WM_SETFOCUS:
        return 0;
    default:
        return DefWindowProcW(window, message, wparam, lparam);
    }
}

// The class is registered once per process, on the first call.
HWND createViewWindow(int width, int height)
{
    static bool registered = false;
    if (!registered) {
        WNDCLASSW info{};
        info.lpfnWndProc = &viewProc;
        info.hInstance = GetModuleHandleW(nullptr);
        info.lpszClassName = L"OrvaneFakeView";
        info.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
        RegisterClassW(&info);
        registered = true;
    }
    // A child window must have a parent, so it starts under HWND_MESSAGE, where nothing is
    // displayed, until the host embeds it with SetParent.
    return CreateWindowExW(0, L"OrvaneFakeView", L"", WS_CHILD | WS_VISIBLE, 0, 0, width, height,
                           HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr), nullptr);
}

// Names the COM apartment of the calling thread; "none" stands for a failed query, as on a thread
// without COM.
std::string apartment()
{
    APTTYPE type;
    APTTYPEQUALIFIER qualifier;
    if (FAILED(CoGetApartmentType(&type, &qualifier)))
        return "none";
    switch (type) {
    case APTTYPE_STA:
    case APTTYPE_MAINSTA:
        return "sta";
    case APTTYPE_MTA:
        return "mta";
    default:
        return "other";
    }
}

// Wine 8 reports a PerMonitorV2 manifest as per-monitor awareness without telling the two
// versions apart, so only the awareness is recorded.
std::string dpiAwareness()
{
    switch (GetAwarenessFromDpiAwarenessContext(GetThreadDpiAwarenessContext())) {
    case DPI_AWARENESS_PER_MONITOR_AWARE:
        return "per-monitor";
    case DPI_AWARENESS_SYSTEM_AWARE:
        return "system";
    case DPI_AWARENESS_UNAWARE:
        return "unaware";
    default:
        return "invalid";
    }
}

} // namespace

extern "C" {

ORVANE_ENGINE_EXPORT void OrvaneEngineResyncOutputStreams(void)
{
    logLine("resync-streams");
}

// Text that does not start with a number makes atoi return 0, and 0 is then the answer.
ORVANE_ENGINE_EXPORT UINT OrvaneEngineMonitorDpi(HMONITOR monitor)
{
    const std::string configured = environment(L"ORVANE_FAKE_DPI");
    const UINT dpi = configured.empty() ? 96 : static_cast<UINT>(std::atoi(configured.c_str()));
    logLine("monitor-dpi monitor=" + std::to_string(monitor ? 1 : 0) +
            " answer=" + std::to_string(dpi));
    return dpi;
}

// Records what it was given before looking at ORVANE_FAKE_MISSING, so the records exist for a
// failed creation as well. The caller owns the result and passes it to
// OrvaneViewControllerDestroy.
ORVANE_ENGINE_EXPORT OrvaneViewControllerRef
OrvaneViewControllerCreate(int width, int height, const OrvaneEngineProject* project)
{
    logLine("controller-create size=" + std::to_string(width) + "x" + std::to_string(height) +
            " apartment=" + apartment() + " dpi-awareness=" + dpiAwareness());
    logLine("project assets=" + wideToHexUtf8(project->assets_path) + " icu=" +
            wideToHexUtf8(project->icu_data_path) + " image=" + wideToHexUtf8(project->image_path) +
            " entrypoint=" + hex(project->entrypoint ? project->entrypoint : "") +
            " argc=" + std::to_string(project->entrypoint_argc));
    // Arguments are read by their stated length, so a zero byte inside one would be recorded too.
    for (size_t i = 0; i < project->entrypoint_argc; ++i)
        logLine("argument " + std::to_string(i) + " " +
                hex(std::string(project->entrypoint_argv[i], project->entrypoint_arg_lengths[i])));

    const std::string missing = environment(L"ORVANE_FAKE_MISSING");
    if (missing == "controller")
        return nullptr;
    auto* controller = new OrvaneViewController;
    if (missing != "engine")
        controller->engine = std::make_unique<OrvaneEngine>();
    if (missing != "view") {
        controller->view = std::make_unique<OrvaneView>();
        controller->view->window = createViewWindow(width, height);
    }
    g_controller = controller;
    return controller;
}

ORVANE_ENGINE_EXPORT void OrvaneViewControllerDestroy(OrvaneViewControllerRef controller)
{
    logLine("controller-destroy");
    // A host may create a new controller before destroying the old one; the newer must then stay
    // current. Cleared before the view window goes, so its last messages find no controller.
    if (controller == g_controller)
        g_controller = nullptr;
    if (controller->view && controller->view->window)
        DestroyWindow(controller->view->window);
    delete controller;
}

// Lends the engine, which the controller keeps owning; null when the engine is missing.
ORVANE_ENGINE_EXPORT OrvaneEngineRef
OrvaneViewControllerGetEngine(OrvaneViewControllerRef controller)
{
    return controller->engine.get();
}

ORVANE_ENGINE_EXPORT OrvaneViewRef OrvaneViewControllerGetView(OrvaneViewControllerRef controller)
{
    return controller->view.get();
}

ORVANE_ENGINE_EXPORT void OrvaneViewControllerForceRedraw(OrvaneViewControllerRef controller)
{
    logLine("force-redraw");
    if (controller->view)
        PostMessageW(controller->view->window, kDrawFrame, 0, 0);
}

// Claims kClaimedMessage alone and writes *result only then. For the rest it returns false, which
// leaves the message to the host.
ORVANE_ENGINE_EXPORT bool OrvaneViewControllerHandleTopLevelMessage(OrvaneViewControllerRef, HWND,
                                                                    UINT message, WPARAM, LPARAM,
                                                                    LRESULT* result)
{
    static const std::map<UINT, const char*> recorded{
        {WM_FONTCHANGE, "font-change"},
        {WM_DPICHANGED, "dpi-changed"},
        {WM_DWMCOLORIZATIONCOLORCHANGED, "colorization"},
        {WM_CLOSE, "close"},
        {kClaimedMessage, "claimed"}};
    if (auto found = recorded.find(message); found != recorded.end())
        logLine(std::string("engine-saw ") + found->second);
    if (message == kClaimedMessage) {
        *result = kClaimedResult;
        return true;
    }
    return false;
}

ORVANE_ENGINE_EXPORT HWND OrvaneViewGetNativeWindow(OrvaneViewRef view)
{
    return view->window;
}

ORVANE_ENGINE_EXPORT OrvanePluginRegistrarRef OrvaneEngineGetRegistrar(OrvaneEngineRef engine,
                                                                       const char* pluginName)
{
    // Embedded means the view has the host's window as its parent.
    bool viewEmbedded = false;
    // The host registers its plug-ins before it embeds the view, which shows here as 0.
    if (g_controller && g_controller->view) {
        wchar_t parentClass[64] = {};
        GetClassNameW(GetAncestor(g_controller->view->window, GA_PARENT), parentClass, 64);
        viewEmbedded = std::wstring(parentClass) == L"RUNNER_WIN32_WINDOW";
    }
    logLine(std::string("registrar ") + pluginName +
            " view-embedded=" + (viewEmbedded ? "1" : "0"));
    // The engine keeps the registrar; the returned pointer lasts as long as the engine.
    auto registrar = std::make_unique<OrvanePluginRegistrar>();
    registrar->messenger.pluginName = pluginName;
    engine->registrars.push_back(std::move(registrar));
    return engine->registrars.back().get();
}

// Holds a single callback: a second call replaces the first.
ORVANE_ENGINE_EXPORT void OrvaneEngineSetNextFrameCallback(OrvaneEngineRef engine,
                                                           OrvaneFrameCallback callback,
                                                           void* userData)
{
    logLine("next-frame-callback");
    engine->frameCallback = callback;
    engine->frameUserData = userData;
}

ORVANE_ENGINE_EXPORT void OrvaneEngineReloadSystemFonts(OrvaneEngineRef)
{
    logLine("reload-fonts");
}

ORVANE_ENGINE_EXPORT OrvaneMessengerRef
OrvanePluginRegistrarGetMessenger(OrvanePluginRegistrarRef registrar)
{
    return &registrar->messenger;
}

// Records the channel and whether a handler was given, but keeps neither, so no handler is ever
// called.
ORVANE_ENGINE_EXPORT void OrvaneMessengerSetHandler(OrvaneMessengerRef messenger,
                                                    const char* channel,
                                                    OrvaneMessageHandler handler, void*)
{
    logLine("channel " + messenger->pluginName + " " + channel +
            " handler=" + (handler ? "1" : "0"));
}

// Drops the message and reports success.
ORVANE_ENGINE_EXPORT bool OrvaneMessengerSend(OrvaneMessengerRef, const char*, const uint8_t*,
                                              size_t)
{
    return true;
}

} // extern "C"
