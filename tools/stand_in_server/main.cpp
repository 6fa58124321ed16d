// stand_in_server [--port N] [--access-token-lifetime S] [--code-lifetime S] [--client-id ID]
//                 [--general-api-down] [--version-check ok|optional|required]
// Serves the hub API and the general API on 127.0.0.1 until SIGINT or SIGTERM.
#include "tools/stand_in_server/stand_in_server.h"

#include <cstdlib>
#include <exception>
#include <iostream>
#include <optional>
#include <pthread.h>
#include <signal.h>
#include <string>

namespace {

// Accepts text only if all of it is a non-negative number: "80x" parses as 80 but uses two of
// three characters, so it gives nothing, as do "-1" and empty text.
std::optional<long> number(const std::string& text)
{
    try {
        std::size_t used = 0;
        const long value = std::stol(text, &used);
        if (used == text.size() && value >= 0)
            return value;
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

// Returns the exit status for main to pass on; 2 marks a bad command line, while a failed start
// gives 1.
int usage()
{
    std::cerr << "usage: stand_in_server [--port N] [--access-token-lifetime SECONDS]\n"
                 "                       [--code-lifetime SECONDS] [--client-id ID]\n"
                 "                       [--general-api-down]\n"
                 "                       [--version-check ok|optional|required]\n";
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    using orvane::standin::StandInOptions;
    StandInOptions options;
    int port = 0;
    std::string versionCheck;
    for (int i = 1; i < argc; ++i) {
        const std::string flag = argv[i];
        // The one flag without a value, so it must be handled before the check that another
        // argument follows.
        if (flag == "--general-api-down") {
            options.generalApiDown = true;
            continue;
        }
        if (i + 1 >= argc)
            return usage();
        // Advancing i here makes the loop step over the pair.
        const std::string value = argv[++i];
        if (flag == "--client-id") {
            options.clientId = value;
            continue;
        }
        if (flag == "--version-check") {
            versionCheck = value;
            continue;
        }
        // The remaining flags take numbers. Range limits sit in the conditions below, so --port
        // 70000 matches no branch and ends in usage, as does an unknown flag.
        const auto parsed = number(value);
        if (!parsed)
            return usage();
        if (flag == "--port" && *parsed <= 65535)
            port = static_cast<int>(*parsed);
        else if (flag == "--access-token-lifetime" && *parsed > 0)
            options.accessTokenLifetime = std::chrono::seconds(*parsed);
        else if (flag == "--code-lifetime" && *parsed > 0)
            options.codeLifetime = std::chrono::seconds(*parsed);
        else
            return usage();
    }

    // Block the stop signals before any thread starts, so only sigwait below receives them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // New threads inherit this mask. Unblocked, SIGINT would by default end the process before
    // server.stop() runs.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    orvane::standin::StandInServer server(options);
    try {
        server.start(port);
    } catch (const std::exception& error) {
        std::cerr << error.what() << '\n';
        return 1;
    }
    // The server is already running here, so a refused answer has to stop it before leaving.
    if (!versionCheck.empty() && !server.setVersionCheckAnswer(versionCheck)) {
        server.stop();
        return usage();
    }
    // std::endl flushes, so a program reading this through a pipe gets the address before main
    // blocks below.
    std::cout << "listening on " << server.baseUrl() << std::endl;

    int received = 0;
    // Either signal leads to the same orderly stop and exit status 0.
    sigwait(&stopSignals, &received);
    server.stop();
    return 0;
}
