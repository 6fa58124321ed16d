#pragma once

// Starting work from a click or a timer without awaiting it: the work reports through its own
// state, so anything it throws ends here instead of escaping into the event loop.

#include <QCoro/QCoroTask>

namespace orvane {

template<typename T> inline QCoro::Task<> runDetached(QCoro::Task<T> task)
{
    try {
        co_await std::move(task);
    } catch (...) {
    }
}

} // namespace orvane
