#pragma once

// Awaiting work that would freeze the window (decoding a large image, say) on the global thread
// pool. The coroutine resumes on a later turn of the context's thread with the work's result, or
// its exception; when the context dies first it is never resumed and its frame is freed.

#include "platform/async/resume_later.h"

#include <QCoreApplication>
#include <QObject>
#include <QPointer>
#include <QThreadPool>

#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace orvane {

template<typename Work> class InBackground
{
    using Result = std::invoke_result_t<Work&>;
    static_assert(!std::is_void_v<Result>, "the work answers what the coroutine goes on with");

    // The worker touches only `work`, `result` and `error`; the rest is read on the context's
    // thread after the worker has handed the whole state back.
    struct Shared
    {
        Work work;
        std::optional<Result> result;
        std::exception_ptr error;
        QPointer<const QObject> context;
        Parked parked;
    };

public:
    InBackground(const QObject* context, Work work)
        : m_shared(std::make_shared<Shared>(Shared{std::move(work), {}, {}, context, {}}))
    {
    }

    bool await_ready() const noexcept { return false; }

    template<typename Promise> void await_suspend(std::coroutine_handle<Promise> handle)
    {
        m_shared->parked = Parked::of(handle);
        QThreadPool::globalInstance()->start([shared = m_shared]() mutable {
            try {
                shared->result.emplace(shared->work());
            } catch (...) {
                shared->error = std::current_exception();
            }
            // The worker keeps no reference, so the state (and an abandoned frame) is always
            // released on the application's thread.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [shared = std::move(shared)] {
                    // The frame holds the state, so an unresumed frame is let go here, not
                    // with the state.
                    if (shared->context)
                        resumeLater(shared->context.data(), std::move(shared->parked));
                    else
                        shared->parked.abandon();
                },
                Qt::QueuedConnection);
        });
    }

    Result await_resume()
    {
        if (m_shared->error)
            std::rethrow_exception(m_shared->error);
        return std::move(*m_shared->result);
    }

private:
    std::shared_ptr<Shared> m_shared;
};

// co_await inBackground(this, [bytes] { return decode(bytes); });
template<typename Work> InBackground<Work> inBackground(const QObject* context, Work work)
{
    return InBackground<Work>(context, std::move(work));
}

} // namespace orvane
