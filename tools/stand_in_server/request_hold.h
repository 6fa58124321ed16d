#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace orvane::standin {

// Holds the answers to chosen paths until a test lets each one go, so overlapping requests can
// be answered in an order the test picks. An answer is worked out when its request arrives and
// only its sending waits. Shared by the handler threads and the test's thread.
class RequestHold
{
public:
    // From now on answers to `path` (without the query) wait for a release.
    void hold(const std::string& path);
    // Answers to `path` go at once again; those already waiting keep waiting for their release.
    void stopHolding(const std::string& path);
    // How many answers to `path` wait now.
    std::size_t waiting(const std::string& path) const;
    // Lets the answer that began waiting last (or first) go; false when none waits.
    bool releaseNewest(const std::string& path);
    bool releaseOldest(const std::string& path);
    // Lets everything go and holds nothing from now on: the server is stopping.
    void shutDown();

    // Called by a handler thread before it sends its answer; returns once the answer may go.
    void pass(const std::string& path);

private:
    bool release(const std::string& path, bool newest);

    struct Waiting
    {
        std::string path;
        unsigned long ticket = 0;
        bool released = false;
    };

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::set<std::string> m_held;
    std::vector<Waiting*> m_waiting; // in the order they began waiting
    unsigned long m_nextTicket = 0;
    bool m_shutDown = false;
};

} // namespace orvane::standin
