// The host program's steps and its window, tried one by one in a Windows process (under Wine
// here). Prints one line per failed check and a closing "N passed, N failed" line; the exit
// code is the number of failed checks, capped at 100.
#include "host_steps.h"
#include "host_window.h"
#include "test_log.h"
#include "win32_window.h"

#include <objbase.h>
#include <windows.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <io.h>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

int g_passed = 0;
int g_failed = 0;

// Counts the result and goes on after a failure, so one run reports all failed checks.
void check(bool condition, const std::string& what)
{
    if (condition) {
        ++g_passed;
    } else {
        ++g_failed;
        std::printf("FAILED: %s\n", what.c_str());
    }
}

// Turns any streamable value into text. Strings and string lists match the plain overloads below,
// which win over the template.
template<typename T> std::string shown(const T& value)
{
    std::ostringstream out;
    out << value;
    return out.str();
}

// Printable ASCII as it is, every other byte as \xNN.
std::string escaped(const std::string& bytes)
{
    std::string out;
    // An escape such as \x0a takes four characters and the closing zero, so eight bytes are
    // enough.
    char code[8];
    for (unsigned char c : bytes) {
        if (c >= 0x20 && c < 0x7f) {
            out += static_cast<char>(c);
        } else {
            std::snprintf(code, sizeof(code), "\\x%02x", c);
            out += code;
        }
    }
    return out;
}

// Cuts long text for the report: 100 bytes appear as the first 80, escaped, and "... (100 bytes)".
std::string shown(const std::string& value)
{
    return value.size() > 80
               ? escaped(value.substr(0, 80)) + "... (" + shown(value.size()) + " bytes)"
               : escaped(value);
}

// Quotes each entry, so an empty one stays visible: a, empty and b become ["a" "" "b" ].
std::string shown(const std::vector<std::string>& values)
{
    std::string out = "[";
    for (const std::string& value : values)
        out.append(1, '"').append(shown(value)).append("\" ");
    return out + "]";
}

// Both values must have the same type, hence the size_t{1} and std::string(...) at the calls. The
// overloads of shown must stand above this template: for a std::string, lookup at the call would
// search only namespace std.
template<typename T> void checkEqual(const T& actual, const T& expected, const std::string& what)
{
    check(actual == expected, what + ": got " + shown(actual) + ", expected " + shown(expected));
}

std::wstring repeated(wchar_t unit, size_t count)
{
    return std::wstring(count, unit);
}

std::string repeatedBytes(const std::string& piece, size_t count)
{
    std::string out;
    for (size_t i = 0; i < count; ++i)
        out += piece;
    return out;
}

// A log file of its own for each case: what the fake engine and the fake dwmapi record.
class CaseLog
{
public:
    // Deletes a file left by an earlier run and then points ORVANE_TEST_LOG at the path. The
    // variable belongs to the whole process, so two of these must not be alive at once.
    explicit CaseLog(const wchar_t* name)
    {
        wchar_t folder[MAX_PATH];
        GetTempPathW(MAX_PATH, folder);
        m_path = std::wstring(folder) + L"orvane-host-unit-" + name + L".log";
        DeleteFileW(m_path.c_str());
        SetEnvironmentVariableW(L"ORVANE_TEST_LOG", m_path.c_str());
    }
    ~CaseLog()
    {
        // Unset before the file goes, so a later record cannot create it again.
        SetEnvironmentVariableW(L"ORVANE_TEST_LOG", nullptr);
        DeleteFileW(m_path.c_str());
    }
    // Reads the file afresh on each call, so a test can look at the records so far and again
    // later. A missing file gives an empty list.
    std::vector<std::string> lines() const
    {
        std::vector<std::string> out;
        std::ifstream file(m_path.c_str());
        for (std::string line; std::getline(file, line);)
            out.push_back(line);
        return out;
    }
    std::vector<std::string> linesStartingWith(const std::string& prefix) const
    {
        std::vector<std::string> out;
        for (const std::string& line : lines())
            if (line.rfind(prefix, 0) == 0)
                out.push_back(line);
        return out;
    }

private:
    std::wstring m_path;
};

// Malformed UTF-16 must give an empty string, not a partial or patched one, and text over
// kMaxConvertedUnits is cut before it is converted.
void testWideToUtf8()
{
    const std::wstring persian = L"\u0633\u0644\u0627\u0645";
    const std::string persianUtf8 = "\xd8\xb3\xd9\x84\xd8\xa7\xd9\x85";
    // 0xd83d and 0xde00 combine to U+1F600, which takes four bytes in UTF-8.
    const std::wstring pair = L"\xd83d\xde00"; // one character outside the basic plane
    const std::string pairUtf8 = "\xf0\x9f\x98\x80";
    const size_t limit = orvane::kMaxConvertedUnits;
    struct Case
    {
        const char* name;
        std::wstring text;
        std::string expected;
    };
    // The limit counts UTF-16 units, not bytes: 30000 two-byte letters pass whole as 60000 bytes.
    // With limit - 1 letters in front, the cut keeps only the first half of the pair, so the
    // result is empty; with limit - 2 the pair just fits. One literal is split in two because the
    // hexadecimal escape would otherwise take in the b.
    const std::vector<Case> cases{
        {"empty", L"", ""},
        {"ascii", L"abc", "abc"},
        {"persian", persian, persianUtf8},
        {"surrogate pair", L"a" + pair + L"b", "a" + pairUtf8 + "b"},
        {"unpaired high surrogate",
         L"a\xd800"
         L"b",
         ""},
        {"unpaired low surrogate", L"\xdc00", ""},
        {"pair in the wrong order", L"\xde00\xd83d", ""},
        {"high surrogate at the end", L"abc\xd83d", ""},
        {"exactly the limit", repeated(L'x', limit), std::string(limit, 'x')},
        {"over the limit is cut", repeated(L'x', 40000), std::string(limit, 'x')},
        {"cut that splits a pair", repeated(L'x', limit - 1) + pair + L"tail", ""},
        {"pair that ends at the limit", repeated(L'x', limit - 2) + pair + L"tail",
         std::string(limit - 2, 'x') + pairUtf8},
        {"more bytes than units", repeated(L'\u0628', 30000), repeatedBytes("\xd8\xa8", 30000)},
    };
    for (const Case& c : cases)
        checkEqual(orvane::wideToUtf8(c.text.c_str()), c.expected,
                   std::string("wideToUtf8 ") + c.name);
    checkEqual(orvane::wideToUtf8(nullptr), std::string(), "wideToUtf8 null");
}

void testCommandLine()
{
    struct Case
    {
        const char* name;
        std::wstring commandLine;
        std::vector<std::string> expected;
    };
    // The program name is dropped, quotes are resolved and an empty argument is kept. An argument
    // that cannot be converted becomes an empty string, so z stays second instead of moving up.
    const std::vector<Case> cases{
        {"program name only", L"orvane_general.exe", {}},
        {"quoted program path",
         L"\"C:\\Program Files\\Orvane\\orvane_general.exe\" --flag",
         {"--flag"}},
        {"empty middle argument", L"orvane_general.exe a \"\" b", {"a", "", "b"}},
        {"non-ASCII and spaces",
         L"orvane_general.exe \u0633\u0644\u0627\u0645 \"two words\"",
         {"\xd8\xb3\xd9\x84\xd8\xa7\xd9\x85", "two words"}},
        {"invalid argument keeps its place", L"orvane_general.exe a\xd800 z", {"", "z"}},
    };
    for (const Case& c : cases)
        checkEqual(orvane::argumentsFromCommandLine(c.commandLine.c_str()), c.expected,
                   std::string("arguments: ") + c.name);
}

// Answers and counter for the console functions. They are static because the lambdas that use them
// capture nothing.
struct ConsoleProbe
{
    static inline BOOL attach = FALSE;
    static inline BOOL debugger = FALSE;
    static inline int opened = 0;
};

void testConsoleChoice()
{
    struct Case
    {
        BOOL attached;
        BOOL debugger;
        int expectedOpened;
    };
    // A console is opened in one case alone: none could be attached and a debugger is present.
    const std::vector<Case> cases{
        {TRUE, FALSE, 0}, {TRUE, TRUE, 0}, {FALSE, TRUE, 1}, {FALSE, FALSE, 0}};
    for (const Case& c : cases) {
        ConsoleProbe::attach = c.attached;
        ConsoleProbe::debugger = c.debugger;
        ConsoleProbe::opened = 0;
        orvane::setUpConsole({[] { return ConsoleProbe::attach; },
                              [] { return ConsoleProbe::debugger; },
                              [] { ++ConsoleProbe::opened; }});
        checkEqual(ConsoleProbe::opened, c.expectedOpened,
                   "console opened with attached=" + shown(c.attached) +
                       " debugger=" + shown(c.debugger));
    }
}

// Runs in a process of its own started without a console: opens ours and reports through the
// exit code what went wrong. Whether stdout and stderr then write to the console depends on the C
// run-time: Windows' reopens a stream that had no descriptor, Wine's refuses (and the fallback
// has no descriptor to duplicate either), so that part is left to a run on Windows.
int consoleChild()
{
    // Each failure sets its own bit: 1 for a console already there, 2 for none after opening, 4
    // for an output that is not a console. An exit code of 6 means the last two.
    int code = 0;
    if (GetConsoleWindow() != nullptr)
        code |= 1;
    orvane::openDebugConsole();
    if (GetConsoleWindow() == nullptr)
        code |= 2;
    HANDLE output =
        CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    // GetConsoleMode succeeds only for a console handle, which confirms what CONOUT$ opened.
    DWORD mode = 0;
    if (output == INVALID_HANDLE_VALUE || !GetConsoleMode(output, &mode))
        code |= 4;
    if (output != INVALID_HANDLE_VALUE)
        CloseHandle(output);
    std::fputs("written after the console opened\n", stdout);
    std::fflush(stdout);
    return code;
}

// Starts this same program again with --console-child, because the check needs a process without a
// console and the exit code carries the answer back.
void testOpenDebugConsole()
{
    // Made before the child starts, which inherits the environment and so writes its records to
    // the same file.
    CaseLog log(L"console");
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring commandLine = L"\"" + std::wstring(self) + L"\" --console-child";
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    // CreateProcessW may write into the command line, so it gets a changeable buffer.
    // DETACHED_PROCESS keeps the child off the parent's console.
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, DETACHED_PROCESS,
                        nullptr, nullptr, &startup, &process)) {
        check(false, "openDebugConsole: the child process starts");
        return;
    }
    // After 30 seconds the wait gives up. The exit code then reads STILL_ACTIVE, 259, so the check
    // for 0 fails as well.
    const bool ended = WaitForSingleObject(process.hProcess, 30000) == WAIT_OBJECT_0;
    DWORD code = 99;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    check(ended, "openDebugConsole: the child ends");
    checkEqual(code, DWORD{0},
               "openDebugConsole: a console of its own where there was none (bits of failures)");
    checkEqual(log.linesStartingWith("resync-streams").size(), size_t{1},
               "openDebugConsole: the engine's streams follow");
}

// An apartment belongs to a thread, so the test uses a thread of its own and leaves the main one
// as it was. The starting values of type and second are wrong answers, so a call that failed to
// set them would show.
void testComApartment()
{
    HRESULT second = S_OK;
    APTTYPE type = APTTYPE_MTA;
    std::thread([&] {
        orvane::initializeComApartment();
        APTTYPEQUALIFIER qualifier;
        CoGetApartmentType(&type, &qualifier);
        // On a thread that is already single-threaded this fails with RPC_E_CHANGED_MODE. A failed
        // call must not be balanced, so the one CoUninitialize belongs to initializeComApartment.
        second = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        CoUninitialize();
    }).join();
    check(type == APTTYPE_STA || type == APTTYPE_MAINSTA,
          "COM: the thread is a single-threaded apartment");
    checkEqual(second, RPC_E_CHANGED_MODE, "COM: a multi-threaded apartment is refused afterwards");
}

void testDpiArithmetic()
{
    struct Case
    {
        UINT dpi;
        int origin;
        int width;
        int height;
    };
    // Origin 10, size 1280 by 720 in 96-dpi units.
    const std::vector<Case> cases{
        {96, 10, 1280, 720},   {110, 11, 1466, 825},  {120, 12, 1600, 900}, {144, 15, 1920, 1080},
        {168, 17, 2240, 1260}, {192, 20, 2560, 1440}, {72, 7, 960, 540},    {97, 10, 1293, 727}};
    for (const Case& c : cases) {
        // The fraction is cut off, not rounded: at 110 dpi 1280 * 110 / 96 is 1466.67 and gives
        // 1466; at 72 dpi 10 * 0.75 is 7.5 and gives 7.
        const double scale = orvane::dpiScale(c.dpi);
        const std::string at = " at " + shown(c.dpi) + " dpi";
        checkEqual(orvane::scaleLength(10, scale), c.origin, "origin" + at);
        checkEqual(orvane::scaleLength(1280, scale), c.width, "width" + at);
        checkEqual(orvane::scaleLength(720, scale), c.height, "height" + at);
    }
}

const wchar_t kPersonalize[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";

// Sets (or with an empty optional removes) the app theme value for one case, and puts back what
// was there before.
class ThemeValue
{
public:
    ThemeValue()
    {
        DWORD size = sizeof(m_saved);
        m_hadValue = RegGetValueW(HKEY_CURRENT_USER, kPersonalize, L"AppsUseLightTheme",
                                  RRF_RT_REG_DWORD, nullptr, &m_saved, &size) == ERROR_SUCCESS;
    }
    // Restores the user's setting: the saved number, or no value where none was read.
    ~ThemeValue()
    {
        if (m_hadValue)
            setDword(m_saved);
        else
            remove();
    }
    void setDword(DWORD value)
    {
        RegSetKeyValueW(HKEY_CURRENT_USER, kPersonalize, L"AppsUseLightTheme", REG_DWORD, &value,
                        sizeof(value));
    }
    void setText(const wchar_t* text)
    {
        // The size is in bytes with the closing zero. L"0" takes (1 + 1) * 2 = 4 bytes, as many as
        // a DWORD, so only the type tells the two apart.
        RegSetKeyValueW(HKEY_CURRENT_USER, kPersonalize, L"AppsUseLightTheme", REG_SZ, text,
                        static_cast<DWORD>((wcslen(text) + 1) * sizeof(wchar_t)));
    }
    void remove() { RegDeleteKeyValueW(HKEY_CURRENT_USER, kPersonalize, L"AppsUseLightTheme"); }

private:
    DWORD m_saved = 0;
    bool m_hadValue = false;
};

// Uses the system's STATIC class, so none of the window code under test takes part. The default
// style lacks WS_VISIBLE, so the window stays hidden.
HWND plainWindow(DWORD style = WS_OVERLAPPEDWINDOW, HWND parent = nullptr)
{
    return CreateWindowExW(0, L"STATIC", L"probe", style, 0, 0, 200, 100, parent, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
}

void testWindowTheme()
{
    struct Case
    {
        const char* name;
        std::function<void(ThemeValue&)> set;
        std::vector<std::string> expected;
    };
    // Only the number 0 asks for a dark title bar, recorded as value=1; other numbers give
    // value=0. A missing value or one of another type sets no attribute.
    const std::vector<Case> cases{
        {"dark apps",
         [](ThemeValue& v) { v.setDword(0); },
         {"dwm-attribute 20 size=4 value=1 class=Static"}},
        {"light apps",
         [](ThemeValue& v) { v.setDword(1); },
         {"dwm-attribute 20 size=4 value=0 class=Static"}},
        {"another value",
         [](ThemeValue& v) { v.setDword(2); },
         {"dwm-attribute 20 size=4 value=0 class=Static"}},
        {"no value", [](ThemeValue& v) { v.remove(); }, {}},
        {"a text value", [](ThemeValue& v) { v.setText(L"0"); }, {}},
    };
    for (const Case& c : cases) {
        CaseLog log(L"theme");
        ThemeValue value;
        c.set(value);
        HWND window = plainWindow();
        orvane::applyWindowTheme(window);
        DestroyWindow(window);
        checkEqual(log.linesStartingWith("dwm-attribute"), c.expected,
                   std::string("theme: ") + c.name);
    }
}

struct LoopProbe
{
    static inline int userMessages = 0;
    static inline int characters = 0;
};

// WM_CHAR is counted because it is not posted by the test: it appears only if the loop calls
// TranslateMessage.
LRESULT CALLBACK loopProbeProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message == WM_USER + 1)
        ++LoopProbe::userMessages;
    if (message == WM_CHAR)
        ++LoopProbe::characters;
    return DefWindowProcW(window, message, wparam, lparam);
}

void testMessageLoop()
{
    WNDCLASSW info{};
    info.lpfnWndProc = &loopProbeProc;
    info.hInstance = GetModuleHandleW(nullptr);
    info.lpszClassName = L"OrvaneLoopProbe";
    RegisterClassW(&info);
    // The second round quits with 5 and still expects 0, so the loop must not pass on the quit
    // code.
    for (int quitCode : {0, 5}) {
        HWND window = CreateWindowExW(0, L"OrvaneLoopProbe", L"", WS_OVERLAPPEDWINDOW, 0, 0, 100,
                                      100, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
        LoopProbe::userMessages = 0;
        LoopProbe::characters = 0;
        PostMessageW(window, WM_USER + 1, 0, 0);
        PostMessageW(window, WM_KEYDOWN, 'A', MAKELPARAM(1, MapVirtualKeyW('A', MAPVK_VK_TO_VSC)));
        PostMessageW(window, WM_USER + 1, 0, 0);
        // Posted before the loop starts, yet the other messages come first: Windows delivers
        // WM_QUIT only when no posted message is waiting.
        PostQuitMessage(quitCode);
        const int result = orvane::runMessageLoop();
        const std::string with = " (quit code " + shown(quitCode) + ")";
        checkEqual(result, 0, "message loop: exit code" + with);
        checkEqual(LoopProbe::userMessages, 2, "message loop: posted messages dispatched" + with);
        checkEqual(LoopProbe::characters, 1,
                   "message loop: a key press translated to a character" + with);
        DestroyWindow(window);
    }
    UnregisterClassW(L"OrvaneLoopProbe", GetModuleHandleW(nullptr));
}

// Asks Windows itself, so the flag behind classRegistered can be compared with the real state.
bool classExists()
{
    WNDCLASSEXW info{};
    info.cbSize = sizeof(info);
    return GetClassInfoExW(GetModuleHandleW(nullptr), orvane::kWindowClassName, &info) != 0;
}

std::string rectText(HWND window)
{
    RECT r{};
    GetWindowRect(window, &r);
    return shown(r.left) + "," + shown(r.top) + "," + shown(r.right - r.left) + "," +
           shown(r.bottom - r.top);
}

class RefusingWindow : public orvane::Win32Window
{
protected:
    bool afterCreate() override { return false; }
};

// The blocks give each window object its own life, so the destructor's effects can be checked
// between them.
void testWin32Window()
{
    CaseLog log(L"window");
    {
        orvane::Win32Window window;
        check(window.create(L"first", {10, 10}, {300, 200}), "window: created");
        HWND first = window.handle();
        check(!IsWindowVisible(first), "window: hidden after create");
        check(classExists() && orvane::Win32Window::classRegistered(), "window: class registered");
        // The object survives the second create, so the live count stays above zero and the class
        // stays registered.
        check(window.create(L"second", {10, 10}, {300, 200}), "window: created again");
        check(!IsWindow(first), "window: the first window is destroyed by the second create");
        check(IsWindow(window.handle()), "window: the second window exists");
        window.show();
        check(IsWindowVisible(window.handle()) != 0, "window: shown");

        HWND child = plainWindow(WS_CHILD | WS_VISIBLE, window.handle());
        window.attachChild(child);
        // The 0,0 is ignored under SWP_NOMOVE. WM_SIZE is handled before the call returns, so both
        // sizes can be compared at once.
        SetWindowPos(window.handle(), nullptr, 0, 0, 640, 480, SWP_NOMOVE | SWP_NOZORDER);
        RECT client = window.clientRect();
        RECT childRect{};
        GetClientRect(child, &childRect);
        check(childRect.right == client.right && childRect.bottom == client.bottom,
              "window: the child follows the size: child " + shown(childRect.right) + "x" +
                  shown(childRect.bottom) + ", client " + shown(client.right) + "x" +
                  shown(client.bottom));

        RECT suggested{40, 30, 940, 630};
        SendMessageW(window.handle(), WM_DPICHANGED, MAKEWPARAM(144, 144),
                     reinterpret_cast<LPARAM>(&suggested));
        checkEqual(rectText(window.handle()), std::string("40,30,900,600"),
                   "window: takes the suggested rectangle");

        HWND handle = window.handle();
        window.setQuitOnClose(true);
        // Destroyed through its handle, past the object, so the clean-up must come from
        // WM_DESTROY.
        DestroyWindow(handle);
        MSG quit;
        // PM_REMOVE takes the quit message out, or the next block would find it and fail.
        check(PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) != 0,
              "window: quit posted on close");
        check(window.handle() == nullptr, "window: handle cleared on destroy");
    }
    // Holds only while no other Win32Window is alive in the process.
    check(!classExists() && !orvane::Win32Window::classRegistered(),
          "window: class unregistered with the last object");

    {
        orvane::Win32Window window;
        window.create(L"no quit", {10, 10}, {300, 200});
        DestroyWindow(window.handle());
        MSG quit;
        check(PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) == 0,
              "window: no quit without quit-on-close");
    }
    {
        RefusingWindow window;
        check(!window.create(L"refused", {10, 10}, {300, 200}),
              "window: create fails when afterCreate refuses");
    }
}

void testWindowScale()
{
    struct Case
    {
        const wchar_t* dpi;
        const char* expected;
    };
    const std::vector<Case> cases{{L"96", "10,10,1280,720"},
                                  {L"120", "12,12,1600,900"},
                                  {L"144", "15,15,1920,1080"},
                                  {L"110", "11,11,1466,825"}};
    for (const Case& c : cases) {
        CaseLog log(L"scale");
        // Set before create, which asks for the resolution. 110 dpi gives 10 * 110 / 96 = 11.46,
        // cut to 11.
        SetEnvironmentVariableW(L"ORVANE_FAKE_DPI", c.dpi);
        orvane::Win32Window window;
        window.create(L"scaled", {10, 10}, {1280, 720});
        checkEqual(rectText(window.handle()), std::string(c.expected),
                   "window scaled for the monitor's dpi");
        checkEqual(log.linesStartingWith("monitor-dpi").size(), size_t{1},
                   "window: the engine is asked once");
        // Removed, so the later tests get the default of 96 again.
        SetEnvironmentVariableW(L"ORVANE_FAKE_DPI", nullptr);
    }
}

// The window goes first at the end, then the theme setting is restored and the log deleted last,
// in reverse order of declaration.
void testThemeFollowsColorization()
{
    CaseLog log(L"colorization");
    ThemeValue value;
    value.setDword(0);
    orvane::Win32Window window;
    window.create(L"themed", {10, 10}, {300, 200});
    checkEqual(log.linesStartingWith("dwm-attribute").size(), size_t{1}, "theme applied at create");
    value.setDword(1);
    // Sent, not posted, so the new record is in the file when it is read.
    SendMessageW(window.handle(), WM_DWMCOLORIZATIONCOLORCHANGED, 0, 0);
    const auto calls = log.linesStartingWith("dwm-attribute");
    checkEqual(calls.size(), size_t{2}, "theme applied again on a colorization change");
    if (calls.size() == 2)
        checkEqual(calls[1],
                   std::string("dwm-attribute 20 size=4 value=0 class=RUNNER_WIN32_WINDOW"),
                   "theme follows the new setting");
}

void testHostWindowFailures()
{
    struct Case
    {
        const wchar_t* missing;
        size_t destroyedAtTheEnd;
    };
    // Without a controller there is nothing to destroy. Without an engine or a view the window
    // keeps the controller until its own end and destroys it exactly once.
    const std::vector<Case> cases{{L"controller", 0}, {L"engine", 1}, {L"view", 1}};
    for (const Case& c : cases) {
        CaseLog log(L"host-failure");
        SetEnvironmentVariableW(L"ORVANE_FAKE_MISSING", c.missing);
        {
            // The inner block ends the window's life before the destroy records are counted.
            orvane::HostWindow window(orvane::EngineProject(L"data"));
            check(!window.create(L"host", {10, 10}, {300, 200}),
                  "host window: create fails without its parts");
            check(log.linesStartingWith("registrar").empty(),
                  "host window: no plug-ins without an engine and view");
        }
        checkEqual(log.linesStartingWith("controller-destroy").size(), c.destroyedAtTheEnd,
                   "host window: a failed controller is released with the window");
        SetEnvironmentVariableW(L"ORVANE_FAKE_MISSING", nullptr);
    }
}

// Makes text printable for a report; units from 0x80 up become question marks.
std::string narrow(const std::wstring& text)
{
    std::string out;
    for (wchar_t unit : text)
        out += unit < 0x80 ? static_cast<char>(unit) : '?';
    return out;
}

// The program beside this one carries its version texts and names.
void testVersionResource()
{
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring program = self;
    program = program.substr(0, program.find_last_of(L'\\') + 1) + L"orvane_general.exe";
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(program.c_str(), &ignored);
    std::vector<unsigned char> info(size);
    if (size == 0 || !GetFileVersionInfoW(program.c_str(), 0, size, info.data())) {
        check(false, "version resource: present in orvane_general.exe");
        return;
    }
    struct Case
    {
        const wchar_t* field;
        std::wstring expected;
    };
    const std::vector<Case> cases{
        {L"FileVersion", ORVANE_EXPECTED_VERSION_TEXT},
        {L"ProductVersion", ORVANE_EXPECTED_VERSION_TEXT},
        {L"CompanyName", L"Orvane"},
        {L"FileDescription", L"Orvane"},
        {L"InternalName", L"Orvane"},
        {L"ProductName", L"Orvane"},
        {L"OriginalFilename", L"orvane_general.exe"},
    };
    for (const Case& c : cases) {
        // Asks one language block only, as in \StringFileInfo\040904e4\FileVersion; a text stored
        // under another block counts as missing.
        const std::wstring path = std::wstring(L"\\StringFileInfo\\040904e4\\") + c.field;
        wchar_t* value = nullptr;
        UINT length = 0;
        const std::wstring actual =
            VerQueryValueW(info.data(), path.c_str(), reinterpret_cast<void**>(&value), &length) &&
                    value
                ? std::wstring(value)
                : L"(missing)";
        checkEqual(narrow(actual), narrow(c.expected), "version resource " + narrow(c.field));
    }
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    // Comes before the tests, or the child would run them all and start further children.
    if (argc > 1 && std::wstring(argv[1]) == L"--console-child")
        return consoleChild();

    // The tests share one process, with its environment, registry setting and message queue, so
    // each must leave these as it found them.
    testWideToUtf8();
    testCommandLine();
    testConsoleChoice();
    testOpenDebugConsole();
    testComApartment();
    testDpiArithmetic();
    testWindowTheme();
    testMessageLoop();
    testWin32Window();
    testWindowScale();
    testThemeFollowsColorization();
    testHostWindowFailures();
    testVersionResource();

    std::printf("%d passed, %d failed\n", g_passed, g_failed);
    return g_failed > 100 ? 100 : g_failed;
}
