#pragma once

// Resuming a suspended coroutine on a later turn of the event loop, bound to a context object the
// Qt way: when the context dies first, the coroutine is never resumed and its frame is freed.

#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <coroutine>
#include <memory>
#include <utility>
#include <vector>

namespace orvane {

namespace detail {

// Frees a coroutine that will never be resumed. A QCoro task frame is destroyed when nothing
// holds its task object; when something does, the frame goes when that task object goes. Either
// way its locals' destructors run, as they would on an early co_return. A frame another coroutine
// awaits stays as long as that one (which is never resumed either). Other promise types are kept.
template<typename Promise> void abandonFrame(void* address)
{
    if constexpr (requires(Promise& promise) {
                      promise.setDestroyHandle();
                      promise.hasAwaitingCoroutine();
                  }) {
        const auto handle = std::coroutine_handle<Promise>::from_address(address);
        auto& promise = handle.promise();
        if (promise.setDestroyHandle() && !promise.hasAwaitingCoroutine())
            handle.destroy();
    }
}

} // namespace detail

// A suspended coroutine owned until it is resumed. Dropped without resuming, it is abandoned:
// never resumed, its frame freed on a later turn (never inside the destructor that dropped it).
class Parked
{
public:
    Parked() = default;
    template<typename Promise> static Parked of(std::coroutine_handle<Promise> handle)
    {
        Parked parked;
        parked.m_frame = handle.address();
        parked.m_abandon = &detail::abandonFrame<Promise>;
        return parked;
    }
    Parked(Parked&& other) noexcept
        : m_frame(std::exchange(other.m_frame, nullptr)), m_abandon(other.m_abandon)
    {
    }
    Parked& operator=(Parked&& other) noexcept
    {
        if (this != &other) {
            abandon();
            m_frame = std::exchange(other.m_frame, nullptr);
            m_abandon = other.m_abandon;
        }
        return *this;
    }
    Parked(const Parked&) = delete;
    Parked& operator=(const Parked&) = delete;
    ~Parked() { abandon(); }

    explicit operator bool() const { return m_frame != nullptr; }

    // Resumes now; call it only from a fresh turn of the event loop.
    void resume()
    {
        if (void* frame = std::exchange(m_frame, nullptr))
            std::coroutine_handle<>::from_address(frame).resume();
    }

    // Never resumed; freed on a later turn.
    void abandon();

private:
    void* m_frame = nullptr;
    void (*m_abandon)(void*) = nullptr;
};

// Resumes `parked` on a later turn while `context` lives. Dropped with the context (or with the
// application), it is abandoned instead.
void resumeLater(const QObject* context, Parked parked);

// Runs `work` on a later turn while `context` lives. The Qt way of posting, in one place.
template<typename Work> void postLater(const QObject* context, Work work)
{
    QMetaObject::invokeMethod(const_cast<QObject*>(context), std::move(work), Qt::QueuedConnection);
}

// Awaits nothing but a later turn: what follows runs after the current step has finished (a
// notification loop, a router step, a destructor). Never resumed if the context dies first; the
// application is the context when none is given.
class NextTurn
{
public:
    explicit NextTurn(const QObject* context = nullptr) : m_context(context) {}
    bool await_ready() const noexcept { return false; }
    template<typename Promise> void await_suspend(std::coroutine_handle<Promise> handle) const
    {
        resumeLater(m_context, Parked::of(handle));
    }
    void await_resume() const noexcept {}

private:
    const QObject* m_context;
};

// Something to wait for once. Coroutines awaiting wait() resume on a later turn after open(),
// never inside the call that opened it (a notification loop, say), and only while the context
// lives (the application when none is given). Copies share one latch; once every copy is
// dropped unopened, its waiters are abandoned: never resumed, their frames freed.
class Latch
{
    struct State
    {
        bool open = false;
        bool hasContext = false;
        QPointer<const QObject> context;
        std::vector<Parked> waiting;
    };

public:
    explicit Latch(const QObject* context = nullptr) : m_state(std::make_shared<State>())
    {
        m_state->context = context;
        m_state->hasContext = context != nullptr;
    }

    bool isOpen() const { return m_state->open; }

    void open() const
    {
        if (std::exchange(m_state->open, true))
            return;
        std::vector<Parked> waiting = std::exchange(m_state->waiting, {});
        if (m_state->hasContext && !m_state->context)
            return; // the context died: abandoned
        for (auto& parked : waiting)
            resumeLater(m_state->context.data(), std::move(parked));
    }

    // Not an aggregate on purpose: g++ 12 destroys a brace-initialised co_await temporary twice.
    class Wait
    {
    public:
        explicit Wait(std::weak_ptr<State> state) : m_state(std::move(state)) {}
        bool await_ready() const noexcept
        {
            const auto state = m_state.lock();
            return state && state->open;
        }
        template<typename Promise> void await_suspend(std::coroutine_handle<Promise> handle)
        {
            // Held weakly: the openers own the waiters, so dropping them frees the waiters.
            Parked parked = Parked::of(handle);
            if (const auto state = m_state.lock())
                state->waiting.push_back(std::move(parked));
        }
        void await_resume() const noexcept {}

    private:
        std::weak_ptr<State> m_state;
    };

    Wait wait() const { return Wait(m_state); }

private:
    std::shared_ptr<State> m_state;
};

} // namespace orvane
