#pragma once

// Starting work from a click or a timer without awaiting it: the work reports through its own
// state, so anything it throws ends here instead of escaping into the event loop.

#include <QCoro/QCoroTask>

namespace orvane {

// The task already runs (tasks start at once); dropping it detaches it. Its frame then frees
// itself when it finishes, its error with it, and nothing awaits it, so a guarded await inside
// it whose owner died can free it too (see platform/async/guarded.h).
template<typename T> inline void runDetached(QCoro::Task<T> task)
{
    [[maybe_unused]] const QCoro::Task<T> dropped = std::move(task);
}

} // namespace orvane
