#pragma once

// The one way widgets and controllers await: `co_await guarded(this, task)` in a widget,
// `co_await guarded(task)` in a controller (Notifier). The coroutine resumes on a later turn of
// the event loop, never inside whatever finished the task (a notification, a router step, a
// destructor), and only while its owner lives: a widget until it is destroyed, a controller
// until its entry drops it. So the code after the await never meets a dead owner and needs no
// check of its own.
//
// A coroutine whose owner died is never resumed, not even to unwind: a catch block or the code
// after the await would touch the owner. Its frame is freed instead (see Parked): at once when it
// was started detached (runDetached) or its task object is gone, else with its task object. A
// coroutine awaiting it from outside stays suspended for good, so await owner-bound work from the
// outermost coroutine of the owner, and give work that must finish regardless to its own owner.

#include "platform/async/resume_later.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>

#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace orvane {

// Who a guarded await belongs to: a QObject, or the liveness token of a controller.
class AwaitOwner
{
public:
    static AwaitOwner object(const QObject* owner)
    {
        AwaitOwner result;
        result.m_object = owner;
        result.m_byObject = true;
        return result;
    }
    static AwaitOwner token(std::weak_ptr<const void> alive)
    {
        AwaitOwner result;
        result.m_alive = std::move(alive);
        return result;
    }

    bool alive() const { return m_byObject ? !m_object.isNull() : !m_alive.expired(); }

    // On a later turn, if the owner still lives then; else `parked` is abandoned.
    void resume(Parked parked) const
    {
        if (!alive())
            return;
        if (m_byObject) {
            resumeLater(m_object.data(), std::move(parked));
            return;
        }
        const QObject* app = QCoreApplication::instance();
        if (!app)
            return;
        auto held = std::make_shared<Parked>(std::move(parked));
        postLater(app, [alive = m_alive, held] {
            if (!alive.expired())
                held->resume();
        });
    }

private:
    QPointer<const QObject> m_object;
    std::weak_ptr<const void> m_alive;
    bool m_byObject = false;
};

namespace detail {

template<typename T> struct GuardedOutcome
{
    std::conditional_t<std::is_void_v<T>, bool, std::optional<T>> value{};
    std::exception_ptr error;
};

// Started detached: nobody holds its task, so it frees itself when done.
template<typename T>
QCoro::Task<> driveGuarded(QCoro::Task<T> task, std::shared_ptr<GuardedOutcome<T>> outcome,
                           AwaitOwner owner, Parked parked)
{
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
            outcome->value = true;
        } else {
            outcome->value.emplace(co_await std::move(task));
        }
    } catch (...) {
        outcome->error = std::current_exception();
    }
    owner.resume(std::move(parked));
}

} // namespace detail

// Not an aggregate on purpose: g++ 12 destroys a brace-initialised temporary in a co_await twice.
template<typename T> class [[nodiscard]] Guarded
{
public:
    Guarded(AwaitOwner owner, QCoro::Task<T> task)
        : m_owner(std::move(owner)), m_task(std::move(task)),
          m_outcome(std::make_shared<detail::GuardedOutcome<T>>())
    {
    }

    bool await_ready() const noexcept { return false; }

    template<typename Promise> void await_suspend(std::coroutine_handle<Promise> handle)
    {
        // Nothing of this awaiter is touched after the call: the frame holding it may be freed.
        detail::driveGuarded<T>(std::move(m_task), m_outcome, std::move(m_owner),
                                Parked::of(handle));
    }

    T await_resume()
    {
        if (m_outcome->error)
            std::rethrow_exception(m_outcome->error);
        if constexpr (!std::is_void_v<T>)
            return std::move(*m_outcome->value);
    }

private:
    AwaitOwner m_owner;
    QCoro::Task<T> m_task;
    std::shared_ptr<detail::GuardedOutcome<T>> m_outcome;
};

// For widgets (and any QObject): `co_await guarded(this, std::move(task))`.
template<typename T> Guarded<T> guarded(const QObject* owner, QCoro::Task<T> task)
{
    return Guarded<T>(AwaitOwner::object(owner), std::move(task));
}

// For an owner known by a liveness token (controllers use Notifier::guarded instead).
template<typename T> Guarded<T> guarded(std::weak_ptr<const void> alive, QCoro::Task<T> task)
{
    return Guarded<T>(AwaitOwner::token(std::move(alive)), std::move(task));
}

} // namespace orvane
