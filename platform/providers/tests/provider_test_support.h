#pragma once

#include "platform/providers/providers.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include <coroutine>
#include <deque>
#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace orvane::providers_test {

// One turn of the event loop: work queued before it runs, work it queues waits for the next.
inline void turn()
{
    QCoreApplication::processEvents();
}

// What the test entries did during the current test.
struct Journal
{
    std::map<QString, int> builds;
    QStringList events;

    void built(const QString& name) { ++builds[name]; }
    int buildsOf(const QString& name) const
    {
        const auto it = builds.find(name);
        return it == builds.end() ? 0 : it->second;
    }
};

inline Journal& journal()
{
    static Journal instance;
    return instance;
}

// A task the test completes by hand, so a future entry can be held in flight.
template<typename T> class Gate
{
public:
    QCoro::Task<T> wait()
    {
        const auto state = m_state;
        co_await Awaiter(state);
        if (state->error)
            std::rethrow_exception(state->error);
        co_return *state->value;
    }

    void open(T value)
    {
        m_state->value.emplace(std::move(value));
        release();
    }

    void fail(const QString& message)
    {
        m_state->error = std::make_exception_ptr(std::runtime_error(message.toStdString()));
        release();
    }

private:
    struct State
    {
        std::optional<T> value;
        std::exception_ptr error;
        std::vector<std::coroutine_handle<>> waiting;
    };
    // Not an aggregate: g++ 12 destroys a brace-initialised temporary in a co_await twice.
    struct Awaiter
    {
        explicit Awaiter(std::shared_ptr<State> state) : state(std::move(state)) {}
        std::shared_ptr<State> state;
        bool await_ready() const noexcept { return state->value || state->error; }
        void await_suspend(std::coroutine_handle<> handle) const
        {
            state->waiting.push_back(handle);
        }
        void await_resume() const noexcept {}
    };

    void release()
    {
        for (auto handle : std::exchange(m_state->waiting, {}))
            handle.resume();
    }

    std::shared_ptr<State> m_state = std::make_shared<State>();
};

// The gates that future entries under test are waiting on, oldest first.
inline std::deque<Gate<int>>& gates()
{
    static std::deque<Gate<int>> instance;
    return instance;
}

inline QCoro::Task<int> waitOnNewGate()
{
    Gate<int> gate;
    gates().push_back(gate);
    co_return co_await gate.wait();
}

// Runs a task to its end without a nested loop, so a test can open gates while it waits.
class Started
{
public:
    explicit Started(QCoro::Task<> task) : m_state(std::make_shared<State>())
    {
        run(std::move(task), m_state);
    }
    bool finished() const { return m_state->finished; }
    bool failed() const { return m_state->failed; }

private:
    struct State
    {
        bool finished = false;
        bool failed = false;
    };
    static QCoro::Task<> run(QCoro::Task<> task, std::shared_ptr<State> state)
    {
        try {
            co_await std::move(task);
        } catch (...) {
            state->failed = true;
        }
        state->finished = true;
    }
    std::shared_ptr<State> m_state;
};

// A controller holding a number.
class Counter : public Notifier<int>
{
public:
    int build(Ref&) override
    {
        journal().built(QStringLiteral("counter"));
        return 0;
    }
    void set(int value) { setState(value); }
    void increment() { setState(state() + 1); }
};

} // namespace orvane::providers_test
