#pragma once

// For the local HTTP servers of the tests and the demo run, whose library offers no way to end
// the connections it accepted.

#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdlib>

namespace orvane::testing {

// Ends the reading side of every connection this process accepted on `port`. A server thread
// waiting on an idle connection for a request (a client connects ahead of its requests and may
// never use the connection) wakes at once to its end instead of after the keep-alive time-out,
// which held up each stop for seconds. An answer being written still goes out. Call it once the
// server stops accepting.
inline void endReadsOfAcceptedConnections(int port)
{
    DIR* fds = ::opendir("/proc/self/fd");
    if (!fds)
        return;
    while (const dirent* entry = ::readdir(fds)) {
        char* end = nullptr;
        const long fd = std::strtol(entry->d_name, &end, 10);
        if (end == entry->d_name || *end != '\0' || fd == ::dirfd(fds))
            continue;
        sockaddr_storage local{};
        socklen_t localSize = sizeof local;
        if (::getsockname(int(fd), reinterpret_cast<sockaddr*>(&local), &localSize) != 0)
            continue;
        int localPort = -1;
        if (local.ss_family == AF_INET)
            localPort = ntohs(reinterpret_cast<const sockaddr_in&>(local).sin_port);
        else if (local.ss_family == AF_INET6)
            localPort = ntohs(reinterpret_cast<const sockaddr_in6&>(local).sin6_port);
        // Our own clients' ends have the server's port as their peer's, not as their own.
        sockaddr_storage peer{};
        socklen_t peerSize = sizeof peer;
        if (localPort == port &&
            ::getpeername(int(fd), reinterpret_cast<sockaddr*>(&peer), &peerSize) == 0)
            ::shutdown(int(fd), SHUT_RD);
    }
    ::closedir(fds);
}

} // namespace orvane::testing
