/*
 * Blocks handler threads in pass() until another thread marks their entry released. Each blocked
 * call keeps its entry on its own stack and lists a pointer to it in arrival order. The releasing
 * side only sets the flag under the mutex; the woken thread takes its own entry off the list.
 */
#include "tools/stand_in_server/request_hold.h"

#include <algorithm>

namespace orvane::standin {

void RequestHold::hold(const std::string& path)
{
    std::lock_guard lock(m_mutex);
    // After shutDown() a late hold() is ignored, so no new answer can block while the server
    // stops.
    if (!m_shutDown)
        m_held.insert(path);
}

void RequestHold::stopHolding(const std::string& path)
{
    std::lock_guard lock(m_mutex);
    m_held.erase(path);
}

std::size_t RequestHold::waiting(const std::string& path) const
{
    std::lock_guard lock(m_mutex);
    // A released entry stays listed until its thread wakes, so it must not be counted or chosen
    // again.
    return static_cast<std::size_t>(
        std::count_if(m_waiting.begin(), m_waiting.end(), [&](const Waiting* waiting) {
            return waiting->path == path && !waiting->released;
        }));
}

bool RequestHold::releaseNewest(const std::string& path)
{
    return release(path, true);
}

bool RequestHold::releaseOldest(const std::string& path)
{
    return release(path, false);
}

bool RequestHold::release(const std::string& path, bool newest)
{
    {
        std::lock_guard lock(m_mutex);
        const auto matches = [&](const Waiting* waiting) {
            return waiting->path == path && !waiting->released;
        };
        Waiting* chosen = nullptr;
        if (newest) {
            const auto found = std::find_if(m_waiting.rbegin(), m_waiting.rend(), matches);
            chosen = found == m_waiting.rend() ? nullptr : *found;
        } else {
            const auto found = std::find_if(m_waiting.begin(), m_waiting.end(), matches);
            chosen = found == m_waiting.end() ? nullptr : *found;
        }
        if (!chosen)
            return false;
        chosen->released = true;
    }
    // Every waiter shares this condition variable; notify_one could wake a thread whose flag is
    // still false and leave the released one asleep.
    m_changed.notify_all();
    return true;
}

void RequestHold::shutDown()
{
    {
        std::lock_guard lock(m_mutex);
        m_shutDown = true;
        m_held.clear();
        for (Waiting* waiting : m_waiting)
            waiting->released = true;
    }
    m_changed.notify_all();
}

void RequestHold::pass(const std::string& path)
{
    std::unique_lock lock(m_mutex);
    if (!m_held.count(path))
        return;
    Waiting waiting{path, m_nextTicket++, false};
    m_waiting.push_back(&waiting);
    m_changed.wait(lock, [&] { return waiting.released; });
    // The entry must leave the list before this frame ends, or the list would keep a dangling
    // pointer.
    m_waiting.erase(std::find(m_waiting.begin(), m_waiting.end(), &waiting));
}

} // namespace orvane::standin
