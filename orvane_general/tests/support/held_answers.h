#pragma once

// Answers of a test server that wait while the test holds them, so that what a page shows while
// its request is on its way is read at leisure, without slowing every answer down.

#include "platform/testing/test_http_server.h"

#include <condition_variable>
#include <functional>
#include <mutex>

namespace orvane::testing {

class HeldAnswers
{
public:
    // Answers given from now on wait until release().
    void hold()
    {
        std::lock_guard lock(m_mutex);
        m_holding = true;
    }
    void release()
    {
        {
            std::lock_guard lock(m_mutex);
            m_holding = false;
        }
        m_released.notify_all();
    }

    // What a claiming handler returns for `answer`: it comes once nothing holds it.
    std::function<TestResponse()> once(TestResponse answer)
    {
        return [this, answer = std::move(answer)] {
            std::unique_lock lock(m_mutex);
            m_released.wait(lock, [this] { return !m_holding; });
            return answer;
        };
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_released;
    bool m_holding = false;
};

} // namespace orvane::testing
