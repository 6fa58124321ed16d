#pragma once

// Scripted answers for the category and import tests: answers are matched by method and path
// in the order they were added, and an answer can be held back until the test releases it, so
// a test decides when each response arrives. Unscripted requests get 404.

#include "platform/testing/sync_await.h"
#include "platform/testing/test_http_server.h"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace orvane::testing {

class AnswerScript : public std::enable_shared_from_this<AnswerScript>
{
public:
    // Returns a handle for release(); a held answer waits until then.
    size_t add(std::string method, std::string path, TestResponse response, bool held = false)
    {
        std::lock_guard lock(m_mutex);
        m_entries.push_back({std::move(method), std::move(path), std::move(response), held});
        return m_entries.size() - 1;
    }

    void release(size_t handle)
    {
        {
            std::lock_guard lock(m_mutex);
            m_entries[handle].held = false;
        }
        m_changed.notify_all();
    }

    // Lets every held answer go, answers 503 to anything later, and gives the answers still on
    // their way a moment to arrive, so no request outlives the test that made it (its retry
    // would wait on that test's clock). Call before the server and the clock go.
    void shutDown()
    {
        {
            std::lock_guard lock(m_mutex);
            m_shutDown = true;
        }
        m_changed.notify_all();
        driveUntil([this] { return answered() == taken(); });
        processEvents(5);
    }

    // Marks the answers nobody asked for as spent: a read abandoned before it reached the
    // server leaves its answer behind, and the next request on that path must not get it.
    void dropUnused()
    {
        std::lock_guard lock(m_mutex);
        for (auto& entry : m_entries)
            if (!entry.used) {
                entry.used = true;
                ++m_answered;
            }
    }

    // How many scripted answers have been handed to the server so far.
    size_t answered() const
    {
        std::lock_guard lock(m_mutex);
        return m_answered;
    }

    // How many scripted answers have not been asked for yet.
    size_t unused() const
    {
        std::lock_guard lock(m_mutex);
        return m_entries.size() - takenLocked();
    }
    size_t taken() const
    {
        std::lock_guard lock(m_mutex);
        return takenLocked();
    }

    // Answers the server's requests from this script.
    void answerOn(TestHttpServer& server)
    {
        server.setClaimingHandler([self = shared_from_this()](const TestRequest& request) {
            return self->claim(request);
        });
    }

    // Runs on the server's thread while the server records the request, so answers go to
    // requests in the order the server counts them, not in the order its threads get here.
    std::function<TestResponse()> claim(const TestRequest& request)
    {
        std::lock_guard lock(m_mutex);
        for (size_t i = 0; i < m_entries.size(); ++i) {
            Entry& entry = m_entries[i];
            if (entry.used || entry.method != request.method || entry.path != request.path)
                continue;
            entry.used = true;
            return [self = shared_from_this(), i] { return self->deliver(i); };
        }
        return [] { return TestResponse(404, R"({"message":"no scripted answer"})"); };
    }

private:
    // Waits while the answer is held.
    TestResponse deliver(size_t index)
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return !m_entries[index].held || m_shutDown; });
        ++m_answered;
        return m_shutDown && m_entries[index].held ? TestResponse(503) : m_entries[index].response;
    }

    size_t takenLocked() const
    {
        size_t count = 0;
        for (const auto& entry : m_entries)
            count += entry.used;
        return count;
    }

    struct Entry
    {
        std::string method, path;
        TestResponse response;
        bool held = false;
        bool used = false;
    };

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Entry> m_entries;
    size_t m_answered = 0;
    bool m_shutDown = false;
};

// A JSON answer in the `data` envelope.
inline TestResponse catalogDataAnswer(const std::string& data, int status = 200)
{
    return TestResponse(status, R"({"data":)" + data + "}");
}

} // namespace orvane::testing
