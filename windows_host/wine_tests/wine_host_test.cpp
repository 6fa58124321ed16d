// Runs the Windows host program under Wine against the stand-in engine and checks what the
// engine saw: the project and arguments, the plug-ins, the window and the exit code. One Xvfb
// display and one Wine server serve every case.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

using Environment = std::map<std::string, std::string>;

struct HostRun
{
    int exitCode = -1;
    std::string output;
    std::vector<std::string> log;
};

std::string readFile(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream content;
    content << file.rdbuf();
    return content.str();
}

std::vector<std::string> readLines(const fs::path& path)
{
    std::vector<std::string> lines;
    std::ifstream file(path);
    for (std::string line; std::getline(file, line);)
        lines.push_back(line);
    return lines;
}

std::string hex(const std::string& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out.empty() ? "-" : out;
}

// Starts a program with the given arguments and environment (added to ours), its output into a
// file; waits for it at most the given time, then kills it. -1 when it did not end by itself.
int runProcess(const std::vector<std::string>& argv, const Environment& extra,
               const fs::path& output, std::chrono::seconds limit)
{
    std::vector<std::string> environmentText;
    for (char** entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        const std::string name = text.substr(0, text.find('='));
        if (!extra.count(name) && name.rfind("ORVANE_", 0) != 0 && name.rfind("WINE", 0) != 0 &&
            name != "DISPLAY")
            environmentText.push_back(text);
    }
    for (const auto& [name, value] : extra)
        environmentText.push_back(name + "=" + value);
    std::vector<char*> envp;
    for (std::string& text : environmentText)
        envp.push_back(text.data());
    envp.push_back(nullptr);
    std::vector<std::string> args = argv;
    std::vector<char*> argp;
    for (std::string& arg : args)
        argp.push_back(arg.data());
    argp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // A group of its own, so a run that hangs can be ended with everything it started.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    pid_t pid = 0;
    const int failed = posix_spawn(&pid, argp[0], &actions, &attributes, argp.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (failed)
        return -1;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(-pid, SIGKILL);
            waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The display, the Wine server and the prefix shared by every case.
class WineSession
{
public:
    static WineSession& instance()
    {
        static WineSession session;
        return session;
    }

    bool ready() const { return m_ready; }
    const std::string& problem() const { return m_problem; }
    const fs::path& folder() const { return m_folder; }

    // Runs a Windows program of the test folder (or a Wine built-in) with arguments and extra
    // environment; the stand-in engine's records come back in the log field.
    HostRun run(const std::string& program, const std::vector<std::string>& arguments,
                Environment extra = {})
    {
        const fs::path log = m_folder / ("case-" + std::to_string(++m_runs) + ".log");
        const fs::path output = m_folder / ("case-" + std::to_string(m_runs) + ".out");
        fs::remove(log);
        extra["ORVANE_TEST_LOG"] = windowsPath(log);
        std::vector<std::string> argv{ORVANE_WINE64, program};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        HostRun result;
        result.exitCode =
            runProcess(argv, wineEnvironment(extra), output, std::chrono::seconds(120));
        result.output = readFile(output);
        result.log = readLines(log);
        return result;
    }

    static std::string testProgram(const char* name)
    {
        return std::string(ORVANE_HOST_TEST_BIN) + "/" + name;
    }

    void setAppTheme(std::optional<int> lightTheme)
    {
        const std::string key =
            R"(HKCU\Software\Microsoft\Windows\CurrentVersion\Themes\Personalize)";
        // On a loaded machine Wine now and then fails to start reg.exe at all ("could not be
        // started"), and the case would run without its theme: try again until it took.
        if (lightTheme) {
            int exitCode = -1;
            for (int attempt = 0; attempt < 4 && exitCode != 0; ++attempt)
                exitCode = run("reg", {"add", key, "/v", "AppsUseLightTheme", "/t", "REG_DWORD",
                                       "/d", std::to_string(*lightTheme), "/f"})
                               .exitCode;
            EXPECT_EQ(exitCode, 0) << "the theme was not set";
        } else {
            for (int attempt = 0; attempt < 4; ++attempt) {
                run("reg", {"delete", key, "/v", "AppsUseLightTheme", "/f"});
                if (run("reg", {"query", key, "/v", "AppsUseLightTheme"}).exitCode != 0)
                    break;
            }
        }
    }

    ~WineSession()
    {
        if (m_display >= 0)
            runProcess({ORVANE_WINESERVER, "-k"}, wineEnvironment({}),
                       m_folder / "wineserver-stop.out", std::chrono::seconds(30));
        if (m_xvfb > 0) {
            kill(m_xvfb, SIGTERM);
            waitpid(m_xvfb, nullptr, 0);
        }
        if (m_lock >= 0)
            close(m_lock);
        // The records of the runs stay for a look after a failure.
        std::error_code ignored;
        if (::testing::UnitTest::GetInstance()->Passed())
            fs::remove_all(m_folder, ignored);
    }

private:
    WineSession()
    {
        m_folder = fs::path(::testing::TempDir()) / ("orvane-wine-" + std::to_string(getpid()));
        fs::create_directories(m_folder);
        fs::create_directories(fs::path(ORVANE_WINE_PREFIX).parent_path());
        // The prefix is shared with any other run of the same build folder.
        // Not inherited: a Wine service that outlives its run must not keep the prefix locked.
        m_lock = open((std::string(ORVANE_WINE_PREFIX) + ".lock").c_str(),
                      O_CREAT | O_RDWR | O_CLOEXEC, 0644);
        if (m_lock < 0 || flock(m_lock, LOCK_EX) != 0) {
            m_problem = "cannot lock the Wine prefix";
            return;
        }
        if (!startDisplay())
            return;
        // A server left behind by a run that was killed may still serve a display that is gone.
        runProcess({ORVANE_WINESERVER, "-k"}, wineEnvironment({}), m_folder / "wineserver-kill.out",
                   std::chrono::seconds(30));
        if (!preparePrefix())
            return;
        // Kept running between the cases, so each starts in well under a second.
        runProcess({ORVANE_WINESERVER, "-p"}, wineEnvironment({}), m_folder / "wineserver.out",
                   std::chrono::seconds(30));
        m_ready = true;
    }

    bool startDisplay()
    {
        int pipeFds[2];
        if (pipe2(pipeFds, O_CLOEXEC) != 0) {
            m_problem = "no pipe";
            return false;
        }
        // Xvfb writes its display number to this descriptor; only Xvfb gets the pipe.
        constexpr int kDisplayFd = 9;
        const std::string fd = std::to_string(kDisplayFd);
        // Large enough for the window at 192 dots per inch, so nothing is clamped to the screen.
        std::vector<std::string> args{ORVANE_XVFB,    "-displayfd", fd,    "-screen", "0",
                                      "3200x2000x24", "-nolisten",  "tcp", "-noreset"};
        std::vector<char*> argp;
        for (std::string& arg : args)
            argp.push_back(arg.data());
        argp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], kDisplayFd);
        posix_spawn_file_actions_addopen(&actions, 2, (m_folder / "xvfb.out").c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int failed = posix_spawn(&m_xvfb, argp[0], &actions, nullptr, argp.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(pipeFds[1]);
        if (failed) {
            close(pipeFds[0]);
            m_problem = "Xvfb does not start";
            return false;
        }
        std::string number;
        char c;
        while (read(pipeFds[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(pipeFds[0]);
        if (number.empty()) {
            m_problem = "Xvfb gave no display: " + readFile(m_folder / "xvfb.out");
            return false;
        }
        m_display = std::stoi(number);
        return true;
    }

    bool preparePrefix()
    {
        const fs::path marker = fs::path(ORVANE_WINE_PREFIX) / "orvane-prepared";
        if (fs::exists(marker))
            return true;
        fs::remove_all(ORVANE_WINE_PREFIX);
        const fs::path output = m_folder / "wineboot.out";
        if (runProcess({ORVANE_WINE64, "wineboot", "-i"}, wineEnvironment({}), output,
                       std::chrono::seconds(300)) != 0) {
            m_problem = "wineboot failed: " + readFile(output);
            return false;
        }
        // Without a window manager Wine waits two seconds for every managed window that goes
        // away; unmanaged windows end at once.
        if (run("reg", {"add", R"(HKCU\Software\Wine\X11 Driver)", "/v", "Managed", "/t", "REG_SZ",
                        "/d", "N", "/f"})
                .exitCode != 0) {
            m_problem = "cannot configure the Wine prefix";
            return false;
        }
        std::ofstream(marker) << "prepared\n";
        return true;
    }

    Environment wineEnvironment(Environment extra) const
    {
        extra["WINEPREFIX"] = ORVANE_WINE_PREFIX;
        extra["WINEDEBUG"] = "-all";
        // No Mono or Gecko installers at prefix creation; the title-bar recorder in place of
        // the system's dwmapi.
        extra["WINEDLLOVERRIDES"] = "mscoree,mshtml=;dwmapi=n";
        extra["DISPLAY"] = ":" + std::to_string(m_display);
        return extra;
    }

    static std::string windowsPath(const fs::path& path)
    {
        std::string text = "Z:" + path.string();
        std::replace(text.begin(), text.end(), '/', '\\');
        return text;
    }

    fs::path m_folder;
    int m_lock = -1;
    pid_t m_xvfb = 0;
    int m_display = -1;
    int m_runs = 0;
    bool m_ready = false;
    std::string m_problem;
};

class WindowsHost : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(session().ready()) << session().problem(); }

    static WineSession& session() { return WineSession::instance(); }

    static HostRun runHost(const std::vector<std::string>& arguments, Environment extra = {})
    {
        return session().run(WineSession::testProgram("orvane_general.exe"), arguments,
                             std::move(extra));
    }

    static std::vector<std::string> startingWith(const std::vector<std::string>& lines,
                                                 const std::string& prefix)
    {
        std::vector<std::string> found;
        for (const std::string& line : lines)
            if (line.rfind(prefix, 0) == 0)
                found.push_back(line);
        return found;
    }

    // The value of "key=value" in the first line that starts with the prefix.
    static std::string field(const std::vector<std::string>& lines, const std::string& prefix,
                             const std::string& key)
    {
        for (const std::string& line : startingWith(lines, prefix)) {
            std::istringstream words(line);
            for (std::string word; words >> word;)
                if (word.rfind(key + "=", 0) == 0)
                    return word.substr(key.size() + 1);
        }
        return "(no " + key + " in a line starting with " + prefix + ")";
    }

    // Where the first line that starts with the prefix stands in the log; the log's size when none does.
    static size_t positionOf(const std::vector<std::string>& lines, const std::string& prefix)
    {
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i].rfind(prefix, 0) == 0)
                return i;
        return lines.size();
    }

    static std::string shown(const HostRun& run)
    {
        std::string text =
            "exit code " + std::to_string(run.exitCode) + "\noutput:\n" + run.output + "\nlog:\n";
        for (const std::string& line : run.log)
            text += line.substr(0, 200) + "\n";
        return text;
    }
};

TEST_F(WindowsHost, StepsOfTheProgramPassOnTheirOwn)
{
    const HostRun run = session().run(WineSession::testProgram("host_unit_tests.exe"), {});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find(" 0 failed"), std::string::npos) << run.output;
}

TEST_F(WindowsHost, StartsTheEngineOnTheDataFolderAndShowsTheWindowAfterTheFirstFrame)
{
    session().setAppTheme(std::nullopt);
    const HostRun run = runHost({});
    const auto& log = run.log;
    ASSERT_EQ(run.exitCode, 0) << shown(run);

    EXPECT_EQ(field(log, "controller-create", "apartment"), "sta") << shown(run);
    // From the program's manifest (which asks for PerMonitorV2; Wine does not tell the versions apart).
    EXPECT_EQ(field(log, "controller-create", "dpi-awareness"), "per-monitor");
    EXPECT_EQ(field(log, "project", "assets"), hex("data\\assets"));
    EXPECT_EQ(field(log, "project", "icu"), hex("data\\icudtl.dat"));
    EXPECT_EQ(field(log, "project", "image"), hex("data\\app.so"));
    EXPECT_EQ(field(log, "project", "entrypoint"), hex(""));
    EXPECT_EQ(field(log, "project", "argc"), "0");

    const std::vector<std::string> plugins{"ConnectivityPlugin",    "FileSelectorPlugin",
                                           "AppServicesCorePlugin", "SecureStoragePlugin",
                                           "PrintingPlugin",        "UrlLauncherPlugin"};
    const auto registrars = startingWith(log, "registrar ");
    ASSERT_EQ(registrars.size(), plugins.size()) << shown(run);
    for (size_t i = 0; i < plugins.size(); ++i) {
        // Registered in order, each before the view is embedded, each claiming its channel.
        EXPECT_EQ(registrars[i], "registrar " + plugins[i] + " view-embedded=0");
        EXPECT_EQ(startingWith(log, "channel " + plugins[i] + " ").size(), 1u) << plugins[i];
    }

    // The order of start-up as the engine saw it.
    const std::vector<std::string> order{"monitor-dpi",
                                         "controller-create",
                                         "registrar ConnectivityPlugin",
                                         "registrar UrlLauncherPlugin",
                                         "next-frame-callback",
                                         "force-redraw",
                                         "frame-drawn",
                                         "shown",
                                         "closing",
                                         "controller-destroy"};
    for (size_t i = 1; i < order.size(); ++i)
        EXPECT_LT(positionOf(log, order[i - 1]), positionOf(log, order[i]))
            << order[i - 1] << " before " << order[i] << "\n"
            << shown(run);

    EXPECT_EQ(startingWith(log, "frame-drawn"), std::vector<std::string>{"frame-drawn visible=0"});
    EXPECT_EQ(field(log, "shown", "visible"), "1");
    EXPECT_EQ(field(log, "shown", "rect"), "10,10,1280,720");
    EXPECT_EQ(field(log, "shown", "title"), hex("orvane_general"));
    EXPECT_EQ(field(log, "shown", "class"), hex("RUNNER_WIN32_WINDOW"));
    EXPECT_EQ(field(log, "shown", "class-style"), "3");
    EXPECT_EQ(field(log, "shown", "icon"), "1");
    EXPECT_EQ(field(log, "shown", "style-overlapped"), "1");
    EXPECT_EQ(field(log, "shown", "view-parent-is-root"), "1");
    EXPECT_EQ(field(log, "shown", "focus-on-view"), "1");
    EXPECT_EQ(field(log, "shown", "view"), field(log, "shown", "client"));
    EXPECT_EQ(field(log, "controller-create", "size"), field(log, "shown", "client"));
    // Started from a shell without a debugger: no console of its own, no title-bar attribute
    // without the theme value.
    EXPECT_TRUE(startingWith(log, "resync-streams").empty()) << shown(run);
    EXPECT_TRUE(startingWith(log, "dwm-attribute").empty()) << shown(run);
}

TEST_F(WindowsHost, WindowMessagesReachTheEngineFirstAndMoveTheView)
{
    const HostRun run = runHost({});
    const auto& log = run.log;
    ASSERT_EQ(run.exitCode, 0) << shown(run);
    // A font change goes to the engine's hook and then reloads its fonts.
    EXPECT_LT(positionOf(log, "engine-saw font-change"), positionOf(log, "reload-fonts"))
        << shown(run);
    EXPECT_EQ(startingWith(log, "reload-fonts").size(), 1u);
    // A message the engine claims is answered with the engine's result.
    EXPECT_EQ(startingWith(log, "claimed-result"), std::vector<std::string>{"claimed-result 4242"});
    // The view follows the window's size, and a change of resolution takes the suggested rectangle.
    EXPECT_EQ(field(log, "after-resize", "view"), field(log, "after-resize", "client"));
    EXPECT_EQ(field(log, "after-dpi-change", "rect"), "100,50,1000,700");
    EXPECT_EQ(field(log, "after-dpi-change", "view"), field(log, "after-dpi-change", "client"));
    EXPECT_LT(positionOf(log, "engine-saw close"), positionOf(log, "controller-destroy"))
        << shown(run);
}

TEST_F(WindowsHost, ArgumentsReachTheEngineAsUtf8)
{
    struct Case
    {
        const char* name;
        std::vector<std::string> arguments;
    };
    // The Windows command line holds at most 32,767 units, the program's path included, so no
    // argument on it reaches the cut of the conversion (the unit tests try that one).
    const std::vector<Case> cases{
        {"empty in the middle", {"first", "", "third"}},
        {"non-ASCII",
         {"\xd8\xb3\xd9\x84\xd8\xa7\xd9\x85 \xd8\xaf\xd9\x86\xdb\x8c\xd8\xa7", "\xf0\x9f\x98\x80",
          "a b"}},
        {"long", {std::string(32000, 'x'), "after"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const HostRun run = runHost(c.arguments, {{"ORVANE_FAKE_PROBES", "0"}});
        ASSERT_EQ(run.exitCode, 0) << shown(run);
        EXPECT_EQ(field(run.log, "project", "argc"), std::to_string(c.arguments.size()))
            << shown(run);
        const auto received = startingWith(run.log, "argument ");
        ASSERT_EQ(received.size(), c.arguments.size()) << shown(run);
        for (size_t i = 0; i < c.arguments.size(); ++i)
            EXPECT_EQ(received[i], "argument " + std::to_string(i) + " " + hex(c.arguments[i]))
                << "argument " << i;
    }
}

TEST_F(WindowsHost, WindowIsScaledForTheMonitorResolution)
{
    struct Case
    {
        const char* dpi;
        const char* rect;
    };
    const std::vector<Case> cases{
        {"96", "10,10,1280,720"}, {"144", "15,15,1920,1080"}, {"192", "20,20,2560,1440"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.dpi) + " dpi");
        const HostRun run = runHost({}, {{"ORVANE_FAKE_DPI", c.dpi}, {"ORVANE_FAKE_PROBES", "0"}});
        ASSERT_EQ(run.exitCode, 0) << shown(run);
        EXPECT_EQ(field(run.log, "monitor-dpi", "answer"), c.dpi);
        EXPECT_EQ(field(run.log, "monitor-dpi", "monitor"), "1");
        EXPECT_EQ(field(run.log, "shown", "rect"), c.rect) << shown(run);
        // The engine's view is made for the window's client area at that size.
        EXPECT_EQ(field(run.log, "controller-create", "size"), field(run.log, "shown", "client"));
    }
}

TEST_F(WindowsHost, TitleBarFollowsTheAppTheme)
{
    struct Case
    {
        const char* name;
        std::optional<int> lightTheme;
        std::vector<std::string> calls;
    };
    const std::string dark = "dwm-attribute 20 size=4 value=1 class=RUNNER_WIN32_WINDOW";
    const std::string light = "dwm-attribute 20 size=4 value=0 class=RUNNER_WIN32_WINDOW";
    // Once at creation and once more for the colour change that the stand-in engine sends.
    const std::vector<Case> cases{{"dark apps", 0, {dark, dark}},
                                  {"light apps", 1, {light, light}},
                                  {"no value", std::nullopt, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        session().setAppTheme(c.lightTheme);
        const HostRun run = runHost({});
        ASSERT_EQ(run.exitCode, 0) << shown(run);
        EXPECT_EQ(startingWith(run.log, "dwm-attribute"), c.calls) << shown(run);
        if (!c.calls.empty())
            EXPECT_LT(positionOf(run.log, "dwm-attribute"),
                      positionOf(run.log, "controller-create"))
                << "the theme is set before the engine starts";
    }
    session().setAppTheme(std::nullopt);
}

TEST_F(WindowsHost, WindowThatCannotBeCreatedEndsWithExitCode1)
{
    struct Case
    {
        const char* missing;
        size_t controllersDestroyed;
    };
    const std::vector<Case> cases{{"controller", 0}, {"engine", 1}, {"view", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("no ") + c.missing);
        const HostRun run = runHost({"an argument"}, {{"ORVANE_FAKE_MISSING", c.missing}});
        EXPECT_EQ(run.exitCode, 1) << shown(run);
        EXPECT_EQ(startingWith(run.log, "controller-create").size(), 1u) << shown(run);
        EXPECT_TRUE(startingWith(run.log, "registrar").empty()) << shown(run);
        EXPECT_TRUE(startingWith(run.log, "frame-drawn").empty()) << shown(run);
        EXPECT_EQ(startingWith(run.log, "controller-destroy").size(), c.controllersDestroyed)
            << shown(run);
    }
}

TEST_F(WindowsHost, ProgramDoesNotStartWithoutTheLibrariesItIsBoundTo)
{
    const fs::path testBin = ORVANE_HOST_TEST_BIN;
    for (const char* missing :
         {"orvane_engine.dll", "orvane_connectivity_plugin.dll", "orvane_file_selector_plugin.dll",
          "orvane_secure_storage_plugin.dll", "orvane_printing_plugin.dll",
          "orvane_url_launcher_plugin.dll"}) {
        SCOPED_TRACE(missing);
        // A folder of its own holding everything of the test folder but the one library.
        const fs::path folder = session().folder() / ("without-" + std::string(missing));
        fs::create_directories(folder);
        for (const auto& entry : fs::directory_iterator(testBin))
            if (entry.path().filename() != missing)
                fs::create_symlink(entry.path(), folder / entry.path().filename());
        const HostRun run = session().run((folder / "orvane_general.exe").string(), {});
        EXPECT_NE(run.exitCode, 0) << shown(run);
        EXPECT_TRUE(run.log.empty()) << "nothing of the program ran\n" << shown(run);
    }
}

} // namespace
