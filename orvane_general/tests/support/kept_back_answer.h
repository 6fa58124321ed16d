#pragma once

// An answer the server keeps back until the test lets it go, so what a screen shows while its
// request is out is seen without racing the answer, and an answer that comes late comes exactly
// when the test says. Given to a TestHttpServer's claiming handler as the step that waits.

#include "platform/testing/test_http_server.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace orvane::testing {

class KeptBackAnswer
{
public:
    explicit KeptBackAnswer(TestResponse response) : m_response(std::move(response)) {}
    ~KeptBackAnswer() { release(); }
    KeptBackAnswer(const KeptBackAnswer&) = delete;
    KeptBackAnswer& operator=(const KeptBackAnswer&) = delete;

    // On the server's thread: the answer once released. A test that fails before it lets go
    // still lets the server stop, after a while.
    TestResponse await()
    {
        std::unique_lock lock(m_mutex);
        m_released.wait_for(lock, std::chrono::seconds(10), [this] { return m_done; });
        return m_response;
    }
    void release()
    {
        {
            std::lock_guard lock(m_mutex);
            m_done = true;
        }
        m_released.notify_all();
    }

private:
    TestResponse m_response;
    std::mutex m_mutex;
    std::condition_variable m_released;
    bool m_done = false;
};

} // namespace orvane::testing
