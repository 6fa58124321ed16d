#pragma once

#include "platform/time/clock.h"

#include <QDateTime>

#include <deque>
#include <memory>

namespace orvane::testing {

// A fake clock that lasts as long as the process, as the system clock does. A program's request
// may be answered after the test that sent it has ended (the client lives on in the coroutine
// that awaits it) and go on to read the clock it was handed; with a fixture's own clock that read
// would land in freed memory, during whichever test runs next. So a fixture's clock that a
// program reads is one of these: each call gives a fresh one, none is ever destroyed. The same
// holds for anything else a fixture hands a program to read (keptForTheProcess).
template<typename T, typename... Args> T& keptForTheProcess(Args&&... args)
{
    static auto* kept = new std::deque<std::unique_ptr<T>>;
    return *kept->emplace_back(std::make_unique<T>(std::forward<Args>(args)...));
}

template<typename... Start> FakeClock& keptFakeClock(Start&&... start)
{
    return keptForTheProcess<FakeClock>(std::forward<Start>(start)...);
}

} // namespace orvane::testing
